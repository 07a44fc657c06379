/*
 * Calls seven scene registration functions in turn; the game scene's one also registers its
 * prefabs.
 */
#include "content/Content.h"

#include "content/Scenes.h"

namespace content {

void RegisterAll() {
    RegisterStartScene();
    RegisterMenuScene();
    RegisterGameScene();
    RegisterOptionsScene();
    RegisterInstructScene();
    RegisterAdvertScene();
    RegisterHighScoresScene();
}

}  // namespace content
