// The game's pictures by name, made on first use. Each screen paints its own (the
// screen's folder holds them beside its layout); this table finds the one that paints a name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/material.h"

namespace content {

// A named picture ("bonus-X2", "panel", "button-ok", ...), made on first use.
eng::TextureRef Picture(std::string_view name);
eng::MaterialRef PictureMaterial(std::string_view name);
// The same picture for a set of which a screen shows only some at a time (the tiles'
// faces): where pictures are kept, its pixels are read only when it is drawn, and again
// after the renderer let them go; elsewhere it is Picture(name).
eng::TextureRef PictureOnDemand(std::string_view name);

// Every name Picture() paints, tiles included.
std::vector<std::string> PictureNames();
// Paints the named picture afresh, outside the cache (empty for an unknown name).
eng::Texture PaintPicture(std::string_view name);

}  // namespace content
