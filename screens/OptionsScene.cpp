#include "screens/OptionsScene.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "glue/Gen.h"
#include "glue/PrefKeys.h"
#include "glue/Vibration.h"
#include "platform/haptics.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "screens/SimpleScreen.h"

eng::Rect OptionsScene::MusicSliderRect(eng::Vec2 p) {
    return {p.x - 220, p.y + 260, 448, 62};
}

// Sits 64 units below the music slider; as each is 62 high, a gap of 2 keeps their areas from
// overlapping.
eng::Rect OptionsScene::EffectsSliderRect(eng::Vec2 p) {
    return {p.x - 220, p.y + 324, 448, 62};
}

eng::Rect OptionsScene::MusicSliderPlace() const {
    return MusicSlider.width > 0 ? MusicSlider : MusicSliderRect(Position);
}

eng::Rect OptionsScene::EffectsSliderPlace() const {
    return EffectsSlider.width > 0 ? EffectsSlider : EffectsSliderRect(Position);
}

void OptionsScene::OnCreate() {
    eng::AudioSource* source = gameObject().GetComponent<eng::AudioSource>();
    if (!source) source = gameObject().AddComponent<eng::AudioSource>();
    audio_ = source;

    iMUS_Volume = static_cast<float>(eng::Prefs::GetInt(pref_key::kMusicVolume));
    iSFX_Volume = static_cast<float>(eng::Prefs::GetInt(pref_key::kEffectsVolume));
    ButtonMenuPressed.enabled = false;
    ButtonMorePressed.enabled = false;
    Gen::CreateBackgroundPlane("Background", &transform(), 200, BackgroundMaterial, 1);
    Gen::HighlightButton(ButtonMenu);
    effectsTick_ = iSFX_Volume;
}

void OptionsScene::ShowValue(const eng::Rect& slider, const eng::Rect& place, float value) {
    char text[8];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<int>(value)).ptr;
    const eng::Rect at =
        place.width > 0 ? place : eng::Rect{slider.xMax() + 8, slider.y, 88, slider.height};
    eng::Gui::Label(at, std::string_view(text, static_cast<std::size_t>(end - text)));
}

void OptionsScene::OnGui() {
    eng::Gui::SetSkin(customskin);
    eng::Gui::SetMatrix(Gen::GUI_Matrix);
    eng::Gui::SetColor({1, 1, 1, 1});
    FreeImage.Draw();

    const eng::GuiSkin& skin = *eng::Gui::skin();
    const eng::GuiStyle& track = skin.GetStyle("musicSlider");
    const eng::Rect music = MusicSliderPlace(), effects = EffectsSliderPlace();
    iMUS_Volume = eng::Gui::HorizontalSlider(music, iMUS_Volume, 0, 100, track,
                                             skin.GetStyle("musicSliderThumb"));
    iSFX_Volume = eng::Gui::HorizontalSlider(effects, iSFX_Volume, 0, 100, track,
                                             skin.GetStyle("soundSliderThumb"));
    do_options();
    ShowValue(music, MusicValue, iMUS_Volume);
    ShowValue(effects, EffectsValue, iSFX_Volume);
    VibrationOption();
    if (std::abs(iSFX_Volume - effectsTick_) >= 10) {
        effectsTick_ = iSFX_Volume;
        if (eng::AudioSource* s = audio_.get(); s && SFX_Play) {
            s->volume = Gen::SFX_Volume;
            s->PlayOneShot(SFX_Play);
        }
    }

    // Once one way out is taken the other button stays drawn but dead: one scene
    // request only.
    const eng::Vec2 pos = Gen::cursor[0];
    if (!ButtonMenuPressed.enabled) {
        if (ButtonMorePressed.enabled) {
            ButtonMenu.Draw();
        } else if (ButtonMenu.Button(pos) || eng::Input::GetKeyDown(eng::Key::Escape)) {
            ButtonMenuPressed.enabled = true;
            LoadScene("MenuScene");
        }
    }
    ButtonMenuPressed.Draw();

    if (!ButtonMorePressed.enabled) {
        if (ButtonMenuPressed.enabled) {
            ButtonMore.Draw();
        } else if (ButtonMore.Button(pos)) {
            ButtonMorePressed.enabled = true;
            LoadScene(MoreGamesScene);
        }
    }
    ButtonMorePressed.Draw();
}

void OptionsScene::VibrationOption() {
    if (!eng::Haptics::available()) return;
    eng::Gui::Label(VibrationCaption, "Vibration");
    const bool on = Vibration::On();
    // Off dims the track; a press turns the choice over, and buzzes when it turns on.
    VibrationSwitch.color = on ? eng::Color{1, 1, 1, 1} : eng::Color{0.45f, 0.45f, 0.5f, 1};
    if (VibrationSwitch.Button(Gen::cursor[0])) {
        Vibration::Set(!on);
        if (!on) Vibration::Buzz(Vibration::kWordMs);
    }
    const eng::Rect r = VibrationSwitch.gRect;
    const bool shown = Vibration::On();
    eng::Gui::DrawTexture({shown ? r.xMax() - r.height : r.x, r.y, r.height, r.height},
                          VibrationKnob);
    eng::Gui::Label({r.xMax() + 8, r.y, 88, r.height}, shown ? "On" : "Off");
}

void OptionsScene::do_options() {
    if (iSFX_Volume != oldSFXvolume) {
        Gen::SetSFXVolume(static_cast<int>(iSFX_Volume));
        oldSFXvolume = iSFX_Volume;
        eng::Prefs::SetInt(pref_key::kVolumeSet, 1);
    }
    if (iMUS_Volume != oldMUSvolume) {
        Gen::SetMUSVolume(static_cast<int>(iMUS_Volume));
        // The screen's music follows the slider, so the player hears the new level.
        if (eng::AudioSource* music = Music.get()) music->SetVolume(Gen::MUS_Volume);
        oldMUSvolume = iMUS_Volume;
        eng::Prefs::SetInt(pref_key::kVolumeSet, 1);
    }
}

void OptionsScene::LoadScene(std::string scene) {
    StartRoutine(SimpleScreenRoutine(audio_, SFX_Play, std::move(scene)));
}
