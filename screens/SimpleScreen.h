// The wait-then-load routine the simple screens (options, instructions, more games)
// leave through: the click at the current effects volume, half a second of game time,
// then the scene loads at once.
#pragma once

#include <string>

#include "platform/audio.h"
#include "platform/object.h"
#include "platform/routine.h"

eng::Routine SimpleScreenRoutine(eng::Ref<eng::AudioSource> source, eng::AudioClipRef click,
                                 std::string scene);
