// 2-D sprites: faces kept in a named collection, switched by name, tinted by a colour.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/renderer.h"

namespace eng {

struct SpriteFace {
    std::string name;
    TextureRef texture;
    Vec2 size{64, 64};       // world units
    Vec2 pivot{0.5f, 0.5f};  // fraction of the size at the object's origin
    // The size of the smallest text painted on the face (a line's height, world units;
    // 0 for none), so what a player reads on it can be measured as drawn.
    float textSize = 0;
};

struct SpriteCollection {
    std::string name;
    std::vector<SpriteFace> faces;

    // -1 when there is no face of that name.
    int IndexOf(std::string_view faceName) const {
        for (std::size_t i = 0; i < faces.size(); ++i)
            if (faces[i].name == faceName) return static_cast<int>(i);
        return -1;
    }
};
using SpriteCollectionRef = std::shared_ptr<const SpriteCollection>;

class Sprite final : public Renderer {
  public:
    SpriteCollectionRef collection;
    int faceId = 0;
    Color color{};

    // Switches the face; an unknown name keeps the current face and logs one warning.
    void SetSprite(std::string_view faceName);
    void SetSprite(SpriteCollectionRef newCollection, std::string_view faceName);
    const SpriteFace* face() const;
    // The face's name, or "" without one.
    std::string_view faceName() const;
};

}  // namespace eng
