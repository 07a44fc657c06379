#include "highscores/ScoreTestScene.h"

#include <string>

#include "glue/First.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "prefs/VaultKeys.h"
#include "prefs/VaultStore.h"

void ScoreTestScene::OnCreate() {
    First::SetKey();
    if (eng::ui::Label* l = VersionLabel.get()) l->SetText(kVersionCaption);
    Score = eng::Random::Range(1, 100) * 1000;
    Extra = eng::Random::Range(1, 10);
    if (eng::ui::Label* l = ScoreLabel.get()) l->SetText(std::to_string(Score));
    if (eng::ui::Label* l = ExtraLabel.get()) l->SetText(std::to_string(Extra));
}

void ScoreTestScene::OnShowHighScores() {
    VaultStore::SetInt(vault_key::kCurrentScore, 0);
    VaultStore::SetInt(vault_key::kCurrentScore2, 0);
    VaultStore::Save();
    eng::Scenes::Load("HighScoresScene");
}

void ScoreTestScene::OnSubmitScore() {
    VaultStore::SetInt(vault_key::kCurrentScore, Score);
    VaultStore::SetInt(vault_key::kCurrentScore2, Extra);
    VaultStore::Save();
    eng::Scenes::Load("HighScoresScene");
}
