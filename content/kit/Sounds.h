// The game's sounds, synthesized once at start-up from short recipes.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/audio.h"

namespace content {

// The clip of that name: the effects "click", "pickup", "putdown", "shuffle", "locked",
// "win1", "win2", "win3", "lose", "bang", "scoreon", "txfer", "scoredone", "pause",
// "wobble", each peaking at -3 dBFS, and the loops "music" (the menu's) and "game-music", at -18
// dBFS RMS. Made on first use and shared after; an unknown name gives a short silence.
eng::AudioClipRef Sound(std::string_view name);

// The bytes the clips made so far hold.
std::size_t SoundBytes();

}  // namespace content
