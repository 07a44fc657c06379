// The scene author's work: every scene's builder and every resource, registered by name.
//
// content/ holds a screen's layout and art, never its behaviour, one folder a screen: a file
// that builds a scene is named for the scene with "Layout" (content/menu/MenuLayout.cpp lays
// out the menu whose behaviour is screens/MenuScene.cpp), so each name points at exactly one
// half. What several screens share (painter, palette, pictures, sounds) is in content/kit/.
#pragma once

#include <string>

namespace content {

// The scene the build starts with: it holds the start-up object.
inline constexpr char kFirstScene[] = "StartScene";

// Shown instead of the game by a copy that finds another one using its data folder; it
// touches nothing of the player's.
inline constexpr char kAlreadyRunningScene[] = "AlreadyRunningScene";

// Registers all scenes and resources. Safe to call more than once.
void RegisterAll();

// Keeps the pictures and sounds made from now on in `folder` (in a folder of this build's
// own inside it), and reads them back from there instead of making them again; "" keeps
// nothing, as by default. The desktop game passes the user's cache folder.
void KeepMadeArtIn(std::string folder);

}  // namespace content
