/*
 * Encodes tightly packed RGBA pixels as a PNG through stb_image_write, once their size checks out.
 */
#include "platform/sdl/Screenshot.h"

#include <stb_image_write.h>

namespace eng::gl {

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error) {
    // The byte count is multiplied as size_t, since int could overflow; a 2 x 3 picture needs
    // exactly 24.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        if (error) *error = "no pixels to write";
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace eng::gl
