// `glyphery --headless --replay FILE`: plays a game's recording back on the headless
// backend and prints what it came to.
#pragma once

#include <atomic>

#include "app/AppOptions.h"

namespace app {

// Exit codes a caller (the score service's verifier) tells apart.
inline constexpr int kReplayOk = 0;
inline constexpr int kReplayUnreadable = 3;  // not a recording, or damaged
inline constexpr int kReplayOtherRules = 4;  // a rules version this program does not have
inline constexpr int kReplayNoGameOver = 5;  // ends before game over, or goes on after it
inline constexpr int kReplayTooLong = 6;     // over the frame or size limit

// Standard output gets the result only, one thing a line:
//   rules N / score N / over 0|1 / frames N / words N / word TEXT VALUE ... / grid ROW ...
// The diagnostic lines go to standard error meanwhile.
int RunReplay(const AppOptions& opts, const std::atomic<bool>& stop);
// The same in the window, at the recording's pace (exactly a frame a frame with
// --screenshot, whose N then counts the game's frames as --report's does); the window
// stays on the game's end until it is closed or --frames (frames drawn since the
// game's first) runs out. The result is printed once the recording ends.
int RunReplayInWindow(const AppOptions& opts, const std::atomic<bool>& stop);

}  // namespace app
