// The game-over display. The board instantiates "GameOver" when a game ends and
// destroys it when the next game starts. It shows the final score, and says so when
// the score is a new best, for as long as it stands.
#pragma once

#include "platform/object.h"
#include "platform/text.h"

class GameOver final : public eng::Behaviour {
  public:
    eng::Ref<eng::TextLabel> ScoreLabel;
    eng::Ref<eng::TextLabel> BestLabel;

    static constexpr char kNewBest[] = "New best!";

    void Show(int score, bool newBest);
};
