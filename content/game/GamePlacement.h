// Where the game scene's objects go for each screen shape. The builder makes the objects
// once (in their classic places); PlaceGame moves and sizes them for the shape and the
// reference space in force, again on every change of either.
#pragma once

#include <array>

#include "platform/math.h"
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
    std::array<eng::Ref<eng::GameObject>, 3> slides;  // what the board slides for each
    eng::Ref<eng::GameObject> controls;
    std::array<eng::Ref<eng::GameObject>, 3> controlButtons;  // Replay, Scores, Menu
    // The running score and the best so far, in the HUD of the shapes that have room.
    eng::Ref<eng::GameObject> hud;
    // The same in the classic layout: two lines in the top right corner.
    eng::Ref<eng::GameObject> corner;
    // Backdrop bands over the board where it runs on under the HUD (tall only): one
    // above the board, one below it.
    std::array<eng::Ref<eng::GameObject>, 2> bands;
};

void PlaceGame(GameParts& parts);

// A scoring panel as the player sees it. The board slides an unseen stand-in between the
// panel's away and shown x (the turn's timing rests on those slides); the panel goes the
// same share of the way between where the layout shows it and where it waits, fading in
// and out on the way where the layout asks for it.
class PanelFace final : public eng::Behaviour {
  public:
    eng::Ref<eng::GameObject> slide;
    float awayX = 1152, shownX = 896;  // the stand-in's
    eng::Vec3 away{1152, 0, 20}, shown{896, 0, 20};
    bool fade = false;
    // What the panel stands for while it is in (the HUD's running score): hidden then.
    eng::Ref<eng::GameObject> covers;

    // Puts the panel where its stand-in's slide has got to.
    void Follow();
    void OnLateFrame() override { Follow(); }

  private:
    static constexpr float kFadeShare = 0.4f;
    bool drawn_ = true, faded_ = false;
};

}  // namespace content
