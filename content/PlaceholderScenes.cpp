// Screens that are still to come stand as empty scenes, so the flow between them works.
#include "content/Scenes.h"
#include <string>

#include "platform/object.h"
#include "platform/scene.h"

namespace content {

void RegisterPlaceholderScenes() {
    for (const char* name : {"HighScoresScene", "OptionsScene", "InstructScene"})
        eng::Scenes::Register(name, [name] { eng::CreateGameObject(std::string(name) + "Root"); });
}

}  // namespace content
