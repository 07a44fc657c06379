// The platform's process-wide settings back to a new process's: the render quality
// level, the cached device identifier and the sound output's history. Every floor has
// one such reset of its own (glue/Statics.h, board/Statics.h, highscores/Statics.h and
// VaultStore::ResetForTesting); a test harness that runs several games in one process
// calls them all between games.
#pragma once

namespace eng {

void ResetStatics();

}  // namespace eng
