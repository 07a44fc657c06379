// What the menu's sister screens share in their layouts: the camera of the reference
// space and the menu's night sky with its music.
#pragma once

#include "glue/SceneHelpers.h"
#include "platform/audio.h"
#include "platform/object.h"

namespace content {

// The reference camera and an object playing the menu's music over the night sky;
// returns the music's source.
eng::AudioSource* MakeMenuBackdrop(const char* name);

}  // namespace content
