// Writes what the window shows to a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng::gl {

// rgba: width * height * 4 bytes, top row first. False with the reason on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error);

}  // namespace eng::gl
