// The first scene: the start-up object with the highlight frame's material and texture,
// and the sender of unsent scores beside it.
#include "content/Content.h"
#include "content/Scenes.h"
#include "content/kit/Art.h"
#include "glue/First.h"
#include "highscores/PostSender.h"
#include "platform/scene.h"

namespace content {

void RegisterStartScene() {
    eng::Scenes::Register(kFirstScene, [] {
        eng::GameObject* go = eng::CreateGameObject("First");
        auto* first = go->AddComponent<First>();
        eng::TextureRef texture = Picture("highlight-stripes");
        first->HighlightTexture = texture;
        first->HighlightMaterial = eng::MakeMaterial("HighlightFrame", texture);
        // Kept with the start-up object: unsent scores go out from any screen.
        go->AddComponent<PostSender>();
    });
}

}  // namespace content
