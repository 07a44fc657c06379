#include "platform/sprites.h"

#include "platform/log.h"

namespace eng {

void Sprite::SetSprite(std::string_view name) {
    const int id = collection ? collection->IndexOf(name) : -1;
    if (id < 0) {
        LogConsole::Warning("sprite collection " +
                            (collection ? collection->name : std::string("(none)")) +
                            " has no sprite \"" + std::string(name) + "\"");
        return;
    }
    faceId = id;
}

void Sprite::SetSprite(SpriteCollectionRef newCollection, std::string_view name) {
    collection = std::move(newCollection);
    SetSprite(name);
}

const SpriteFace* Sprite::face() const {
    if (!collection || faceId < 0 || static_cast<std::size_t>(faceId) >= collection->faces.size())
        return nullptr;
    return &collection->faces[static_cast<std::size_t>(faceId)];
}

std::string_view Sprite::faceName() const {
    const SpriteFace* f = face();
    return f ? std::string_view(f->name) : std::string_view{};
}

}  // namespace eng
