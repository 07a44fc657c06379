// The menu: the hub with Play (and Continue, while a game is kept), Scores, Options and
// Info. Each button shows its pressed
// picture, clicks and leads to its scene half a second later.
#pragma once

#include <optional>
#include <string>

#include "glue/MyTexture2D.h"
#include "platform/audio.h"
#include "platform/gui.h"
#include "platform/material.h"
#include "platform/object.h"
#include "platform/routine.h"

class MenuScene final : public eng::Behaviour {
  public:
    // Settings authored with the scene.
    eng::AudioClipRef SFX_Play;
    eng::GuiSkinRef customskin;
    eng::MaterialRef BackgroundMaterial;
    MyTexture2D FreeImage;
    MyTexture2D ButtonPlay, ButtonPlayPressed;
    // Shown while a game is kept to continue.
    MyTexture2D ButtonContinue, ButtonContinuePressed;
    MyTexture2D ButtonScores, ButtonScoresPressed;
    MyTexture2D ButtonOptions, ButtonOptionsPressed;
    MyTexture2D ButtonInfo, ButtonInfoPressed;

    void OnCreate() override;
    // A game is kept: Continue is offered (read once, as the menu opens).
    bool canContinue() const;
    void OnGui() override;

    // Starts the menu routine for that scene and returns at once.
    void LoadScene(std::string scene);

    // The source the click plays through (its volume is the effects volume at set-up).
    eng::AudioSource* audio() const { return audio_.get(); }

  private:
    eng::Routine MenuRoutine(std::string scene);

    eng::Ref<eng::AudioSource> audio_;
    mutable std::optional<bool> canContinue_;
};
