#include "content/Art.h"

#include <map>
#include <memory>
#include <string>

namespace content {
namespace {

eng::SpriteCollectionRef MakeTiles(std::string_view look) {
    auto c = std::make_shared<eng::SpriteCollection>();
    c->name = std::string(look);
    auto face = [&](std::string name) {
        eng::SpriteFace f;
        f.texture = Picture(std::string(look) + "-" + name);
        f.name = std::move(name);
        f.size = {64, 64};
        f.pivot = {0, 0};  // tiles are anchored at their lower-left corner
        c->faces.push_back(std::move(f));
    };
    face("@");
    for (char ch = 'A'; ch <= 'Z'; ++ch) face(std::string(1, ch));
    return c;
}

}  // namespace

eng::SpriteCollectionRef DealtTiles() {
    static const eng::SpriteCollectionRef tiles = MakeTiles("dealt");
    return tiles;
}

eng::SpriteCollectionRef LockedTiles() {
    static const eng::SpriteCollectionRef tiles = MakeTiles("locked");
    return tiles;
}

eng::TextureRef Picture(std::string_view name) {
    static std::map<std::string, eng::TextureRef, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto t = std::make_shared<eng::Texture>();
    t->name = std::string(name);
    return cache.emplace(std::string(name), std::move(t)).first->second;
}

eng::MaterialRef PictureMaterial(std::string_view name) {
    return eng::MakeMaterial(std::string(name), Picture(name));
}

}  // namespace content
