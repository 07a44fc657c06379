#pragma once

namespace content {

void RegisterStartScene();
void RegisterMenuScene();
void RegisterGameScene();
void RegisterPlaceholderScenes();

}  // namespace content
