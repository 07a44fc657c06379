#include "board/GameOver.h"

#include <string>

void GameOver::Show(int score, bool newBest) {
    if (eng::TextLabel* l = ScoreLabel.get()) {
        l->text = "SCORE " + std::to_string(score);
        l->Commit();
    }
    if (eng::TextLabel* l = BestLabel.get()) {
        l->text = newBest ? kNewBest : "";
        l->Commit();
    }
}
