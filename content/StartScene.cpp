// The first scene: the start-up object with the highlight frame's material and texture.
#include "content/Content.h"
#include "content/Scenes.h"
#include "glue/First.h"
#include "platform/scene.h"

namespace content {

void RegisterStartScene() {
    eng::Scenes::Register(kFirstScene, [] {
        eng::GameObject* go = eng::CreateGameObject("First");
        auto* first = go->AddComponent<First>();
        auto texture = std::make_shared<eng::Texture>();
        texture->name = "HighlightStripes";
        first->HighlightTexture = texture;
        first->HighlightMaterial = eng::MakeMaterial("HighlightFrame", texture);
    });
}

}  // namespace content
