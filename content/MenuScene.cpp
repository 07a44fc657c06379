// The menu scene. Its screens arrive with the desktop work; until then it stands empty
// so the start-up has somewhere to go.
#include "content/Scenes.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace content {

void RegisterMenuScene() {
    eng::Scenes::Register("MenuScene", [] { eng::CreateGameObject("MenuRoot"); });
}

}  // namespace content
