// The game's music, made as it plays: songs of phrases generated once from a fixed seed
// (chords in a key, a bass line, an arpeggio, a melody, soft drums), so minutes of music
// hold only their notes, never their samples.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/audio.h"

namespace content {

// The stream of that name: "music" (the menus'), "game-music" (over four minutes before it
// repeats), "highscore-music" and "pause-bed" (a quiet bed of pads); none for any other
// name. The music streams sit at -18 dBFS RMS at full volume, the bed 12 dB under them.
// Made on first use and shared after.
std::shared_ptr<const eng::AudioStream> MusicStream(std::string_view name);

// Samples before the stream of that name repeats (0 for a name that is no music).
std::uint64_t MusicRepeatSamples(std::string_view name);

}  // namespace content
