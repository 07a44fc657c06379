// The options screen: music and effects volume sliders, 0 to 100, that take effect the
// moment they move, and a Menu button back to the menu. It also leads on to the
// more-games screen.
#pragma once

#include <string>

#include "glue/MyTexture2D.h"
#include "platform/audio.h"
#include "platform/gui.h"
#include "platform/material.h"
#include "platform/math.h"
#include "platform/object.h"

class OptionsScene final : public eng::Behaviour {
  public:
    // Settings authored with the scene. The skin holds the styles "musicSlider",
    // "musicSliderThumb" and "soundSliderThumb".
    eng::GuiSkinRef customskin;
    eng::MaterialRef BackgroundMaterial;
    // The panel with the screen's heading and the sliders' captions, drawn first; each
    // slider's value is written right of it in the skin's label style.
    MyTexture2D FreeImage;
    MyTexture2D ButtonMenu, ButtonMenuPressed;
    MyTexture2D ButtonMore, ButtonMorePressed;
    // The vibration switch, shown only where the device can vibrate: its caption, the
    // switch (a press turns it over), whose knob stands at the left end when off and the
    // right when on, and "On" or "Off" beside it.
    eng::Rect VibrationCaption{};
    MyTexture2D VibrationSwitch;
    eng::TextureRef VibrationKnob;
    eng::Vec2 Position{};  // anchor of the two sliders, GUI units
    // Where the layout puts the sliders and their values; an empty slider rectangle
    // takes its place from Position, a value's from its slider.
    eng::Rect MusicSlider{}, EffectsSlider{};
    eng::Rect MusicValue{}, EffectsValue{};
    eng::AudioClipRef SFX_Play;
    std::string MoreGamesScene = "AdvertScene";
    // The music playing under the screen, if any; its volume follows the music slider.
    eng::Ref<eng::AudioSource> Music;

    float iMUS_Volume = 0;
    float iSFX_Volume = 0;
    float oldMUSvolume = 0;
    float oldSFXvolume = 0;

    void OnCreate() override;
    void OnGui() override;

    // Applies the slider values that changed since they were last applied.
    void do_options();

    // The simple-screen routine to that scene.
    void LoadScene(std::string scene);

    // The sliders' places anchored at a position, as the classic layout has them.
    static eng::Rect MusicSliderRect(eng::Vec2 position);
    static eng::Rect EffectsSliderRect(eng::Vec2 position);
    // The places in force: the layout's, or those anchored at Position.
    eng::Rect MusicSliderPlace() const;
    eng::Rect EffectsSliderPlace() const;

  private:
    void ShowValue(const eng::Rect& slider, const eng::Rect& place, float value);
    void VibrationOption();

    eng::Ref<eng::AudioSource> audio_;
    // The effects slider clicks each time it has moved ten more, so the player hears the
    // level being chosen.
    float effectsTick_ = 0;
};
