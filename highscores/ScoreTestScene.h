// A development screen that fakes a finished game: it shows a random score and opens
// the high-score screen with it (or with nothing to enter).
#pragma once

#include "platform/object.h"
#include "platform/ui.h"

class ScoreTestScene final : public eng::Behaviour {
  public:
    eng::Ref<eng::ui::Label> VersionLabel;
    eng::Ref<eng::ui::Label> ScoreLabel;
    eng::Ref<eng::ui::Label> ExtraLabel;
    int Score = 0;
    int Extra = 0;

    static constexpr char kVersionCaption[] = "Version 2.2";

    void OnCreate() override;
    void OnShowHighScores();
    void OnSubmitScore();
};
