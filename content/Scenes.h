#pragma once

namespace content {

void RegisterStartScene();
void RegisterMenuScene();
void RegisterGameScene();
void RegisterPlaceholderScenes();
void RegisterOptionsScene();
void RegisterInstructScene();
void RegisterAdvertScene();

}  // namespace content
