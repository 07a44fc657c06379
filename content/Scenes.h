#pragma once

namespace content {

void RegisterStartScene();
void RegisterMenuScene();
// Makes the menu's pictures and sounds, so that loading the menu only lays them out.
void PrepareMenuScene();
void RegisterGameScene();
void RegisterOptionsScene();
void RegisterInstructScene();
void RegisterAdvertScene();
void RegisterHighScoresScene();

}  // namespace content
