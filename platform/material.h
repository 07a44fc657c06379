// Textures and materials: what the renderer draws objects and lines with.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace eng {

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, top row first; may be empty
    // Incremented when the pixels change, so a renderer knows to upload them again.
    std::uint32_t version = 0;
    // False lets a renderer drop the pixels once they are on the graphics card; whoever
    // changes the picture later fills rgba again and bumps the version.
    bool keepPixels = true;
    // For a picture whose pixels are made on demand: fills rgba at the size already set.
    // A renderer calls it when it must upload the picture and holds no pixels, and may let
    // the graphics card's copy of such a picture go when it has not drawn it lately.
    std::function<void(Texture&)> fill;
};
using TextureRef = std::shared_ptr<Texture>;

// Has the running backend make these pixels ready for drawing before they are first
// drawn (on the card, the driver's code for them built), so that the screen showing
// them first is not the one to wait for it. Repeated: drawn by a material whose offset
// or scale slides the picture across its quad.
void PrepareToDraw(const TextureRef& texture, bool repeated = false);

struct Material {
    std::string name;
    TextureRef mainTexture;
    Vec2 mainTextureOffset{};
    Vec2 mainTextureScale{1, 1};
    Color color{};
};
using MaterialRef = std::shared_ptr<Material>;

inline MaterialRef MakeMaterial(std::string name, TextureRef texture = {}, Color color = {}) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->mainTexture = std::move(texture);
    m->color = color;
    return m;
}

}  // namespace eng
