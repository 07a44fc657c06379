#include "board/Statics.h"

#include "board/Dict.h"
#include "board/Lives.h"
#include "prefs/SavedGame.h"

void ResetBoardStatics() {
    Lives::MaxLives = Lives::MAXLIVES;
    Dict::LoadText("");
    Dict::LoadExclusions("");
    // A Continue asked for and never taken.
    saved_game::TakeContinue();
}
