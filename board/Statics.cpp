#include "board/Statics.h"

#include "board/Dict.h"
#include "board/Lives.h"

void ResetBoardStatics() {
    Lives::MaxLives = Lives::MAXLIVES;
    Dict::LoadText("");
    Dict::LoadExclusions("");
}
