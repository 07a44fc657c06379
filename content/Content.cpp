#include "content/Content.h"

#include "content/Scenes.h"

namespace content {

void RegisterAll() {
    RegisterStartScene();
    RegisterMenuScene();
    RegisterGameScene();
    RegisterPlaceholderScenes();
    RegisterOptionsScene();
    RegisterInstructScene();
    RegisterAdvertScene();
}

}  // namespace content
