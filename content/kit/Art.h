// The game's pictures: sprite collections and textures made at start-up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/render.h"
#include "platform/sprites.h"

namespace content {

// Letter tiles: faces "A" to "Z" and "@" (the blank face a dealt tile shows before its
// reveal). Dealt tiles and locked tiles have collections of their own look.
eng::SpriteCollectionRef DealtTiles();
eng::SpriteCollectionRef LockedTiles();

// A named picture ("bonus-X2", "panel", "button-ok", ...), made on first use.
eng::TextureRef Picture(std::string_view name);
eng::MaterialRef PictureMaterial(std::string_view name);

// Every name Picture() paints, tiles included.
std::vector<std::string> PictureNames();
// Paints the named picture afresh, outside the cache (empty for an unknown name).
eng::Texture PaintPicture(std::string_view name);

}  // namespace content
