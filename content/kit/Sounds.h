// The game's sounds, synthesized once at start-up from short recipes.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/audio.h"

namespace content {

// The clip of that name: the effects "click", "pickup", "putdown", "shuffle", "locked",
// "win1", "win2", "win3", "lose", "bang", "scoreon", "txfer", "scoredone", "pause",
// "wobble", "tick", "fuseout", each mastered by MasterEffect, and the music (content/kit/
// Music.h: "music", "game-music", "highscore-music", "pause-bed"), made as it plays.
// Made on first use and shared after; an unknown name gives a short silence.
eng::AudioClipRef Sound(std::string_view name);

// Masters an effect at full volume: -9 dBFS RMS over its loudest 50 ms, so a short click
// is heard as well as a long chime, and no peak above -1 dBFS.
void MasterEffect(std::vector<float>& wave);

// The bytes the clips made so far hold.
std::size_t SoundBytes();

}  // namespace content
