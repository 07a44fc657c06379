/*
 * Declares the scene registration functions, which take no arguments and return nothing.
 */
#pragma once

namespace content {

void RegisterStartScene();
void RegisterMenuScene();
void RegisterGameScene();
void RegisterOptionsScene();
void RegisterInstructScene();
void RegisterAdvertScene();
void RegisterHighScoresScene();

}  // namespace content
