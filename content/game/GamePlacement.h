// Where the game scene's objects go for each screen shape. The builder makes the objects
// once (in their classic places); PlaceGame moves and sizes them for the shape and the
// reference space in force, again on every change of either.
#pragma once

#include <array>

#include "platform/object.h"

class Board;
class Pause;

namespace content {

struct GameParts {
    eng::Ref<eng::GameObject> camera;
    eng::Ref<Board> board;
    eng::Ref<eng::GameObject> ok, spark, countDown;
    std::array<eng::Ref<eng::GameObject>, 6> path;
    eng::Ref<eng::GameObject> lives, livesValue;
    eng::Ref<eng::GameObject> pauseButton, overlay, paused, resume, pausedWord, pausedHint;
    eng::Ref<Pause> pause;
    eng::Ref<eng::GameObject> track, thumb;
    std::array<eng::Ref<eng::GameObject>, 3> panels;  // score, words, bonus
    eng::Ref<eng::GameObject> controls;
    std::array<eng::Ref<eng::GameObject>, 3> controlButtons;  // Replay, Scores, Menu
    // The running score and the best so far, in the HUD of the shapes that have room.
    eng::Ref<eng::GameObject> hud;
    // Backdrop bands over the board where it runs on under the HUD (tall only): one
    // above the board, one below it.
    std::array<eng::Ref<eng::GameObject>, 2> bands;
};

void PlaceGame(GameParts& parts);

}  // namespace content
