#include "screens/MenuScene.h"

#include <utility>

#include "glue/D.h"
#include "glue/First.h"
#include "glue/Gen.h"
#include "glue/PrefKeys.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "prefs/SavedGame.h"
#include "prefs/VaultKeys.h"
#include "prefs/VaultStore.h"

void MenuScene::OnCreate() {
    First::SetKey();
    eng::AudioSource* source = gameObject().GetComponent<eng::AudioSource>();
    if (!source) source = gameObject().AddComponent<eng::AudioSource>();
    audio_ = source;
    source->volume = Gen::SFX_Volume;

    ButtonPlayPressed.enabled = false;
    ButtonContinuePressed.enabled = false;
    ButtonContinue.enabled = canContinue();
    ButtonOptionsPressed.enabled = false;
    ButtonScoresPressed.enabled = false;
    ButtonInfoPressed.enabled = false;

    Gen::CreateBackgroundPlane("Background", &transform(), 200, BackgroundMaterial, 1);
    // The keyboard starts from the game the player left, when there is one.
    Gen::HighlightButton(canContinue() ? ButtonContinue : ButtonPlay);
}

bool MenuScene::canContinue() const {
    if (!canContinue_) canContinue_ = saved_game::Read().has_value();
    return *canContinue_;
}

void MenuScene::OnGui() {
    eng::Gui::SetSkin(customskin);
    eng::Gui::SetMatrix(Gen::GUI_Matrix);
    eng::Gui::SetDepth(0);

    FreeImage.Draw();

    // A used button is no longer drawn: its pressed picture stands in its place, so a
    // second press of it meets nothing.
    const eng::Vec2 pos = Gen::cursor[0];
    if (!ButtonOptionsPressed.enabled && ButtonOptions.Button(pos)) {
        ButtonOptionsPressed.enabled = true;
        LoadScene("OptionsScene");
    }
    ButtonOptionsPressed.Draw();

    if (!ButtonScoresPressed.enabled && ButtonScores.Button(pos)) {
        // The high-score screen must open with nothing to enter.
        VaultStore::SetInt(vault_key::kCurrentScore, 0);
        VaultStore::Save();
        ButtonScoresPressed.enabled = true;
        LoadScene("HighScoresScene");
    }
    ButtonScoresPressed.Draw();

    if (!ButtonInfoPressed.enabled && ButtonInfo.Button(pos)) {
        ButtonInfoPressed.enabled = true;
        LoadScene("InstructScene");
    }
    ButtonInfoPressed.Draw();

    // One game scene at a time: once either is pressed, neither answers again.
    const bool starting = ButtonPlayPressed.enabled || ButtonContinuePressed.enabled;
    if (!starting && ButtonContinue.Button(pos)) {
        ButtonContinue.enabled = false;
        ButtonContinuePressed.enabled = true;
        saved_game::ContinueNext();
        eng::Screen::RequestFullScreen();
        D::logx("LoadScene GameScene (continue)");
        LoadScene("GameScene");
    }
    ButtonContinuePressed.Draw();

    if (!starting && ButtonPlay.Button(pos)) {
        // A new game: the kept one is given up.
        saved_game::Drop();
        eng::Prefs::SetInt(pref_key::kRunCount, eng::Prefs::GetInt(pref_key::kRunCount) + 1);
        ButtonPlayPressed.enabled = true;
        // The press is the player's gesture, which a browser asks of full screen.
        eng::Screen::RequestFullScreen();
        D::logx("LoadScene GameScene");
        LoadScene("GameScene");
    }
    ButtonPlayPressed.Draw();
}

void MenuScene::LoadScene(std::string scene) {
    StartRoutine(MenuRoutine(std::move(scene)));
}

// The name is taken by value so that the coroutine owns it across the wait; a reference could
// dangle once LoadScene has returned.
eng::Routine MenuScene::MenuRoutine(std::string scene) {
    if (eng::AudioSource* s = audio_.get(); s && SFX_Play) s->PlayOneShot(SFX_Play);
    co_await eng::WaitSeconds(0.5f);
    eng::Scenes::LoadAsync(scene);
}
