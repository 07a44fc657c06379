// The options screen through the menu: the first GUI pass re-applying the stored
// volumes, the truncation of slider values, dragging both sliders by finger and by the
// mouse, and the volumes surviving a restart.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "glue/Gen.h"
#include "glue/Vibration.h"
#include "platform/gui.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "screens/OptionsScene.h"
#include "tests/screens/ScreenFixture.h"

namespace {

using screenstest::ToScreen;

class Options : public screenstest::ScreenFixture, public ::testing::Test {
  protected:
    // Opens the options from the menu with these volumes stored before the menu stood.
    OptionsScene* OpenWith(int music, int effects) {
        if (!StartMenu()) return nullptr;
        eng::Prefs::SetInt("MUSVolume", music);
        eng::Prefs::SetInt("SFXVolume", effects);
        eng::Prefs::DeleteKey("VolumeSet");
        h.ClearLogs();
        return Open<OptionsScene>(menu->ButtonOptions, "OptionsScene", "OptionsRoot");
    }
    // The thumb drawn in the last repaint with that style's picture.
    static eng::Rect Thumb(const char* picture) {
        const auto drawn = Drawn(picture);
        EXPECT_EQ(drawn.size(), 1u) << picture;
        return drawn.empty() ? eng::Rect{} : drawn[0].rect;
    }
};

TEST_F(Options, TheFirstGuiPassReappliesStoredVolumesEffectsFirstAndMarksThemChosen) {
    OptionsScene* options = OpenWith(50, 30);
    ASSERT_NE(options, nullptr);
    // Only the first pass applies: later passes see nothing changed.
    EXPECT_EQ(MessagesStarting("Set "),
              (std::vector<std::string>{"Set SFX Vol 0.3", "Set MUS Vol 0.5"}));
    EXPECT_EQ(eng::Prefs::GetInt("VolumeSet"), 1) << "merely opening marks the volumes as chosen";
    EXPECT_FLOAT_EQ(options->iMUS_Volume, 50);
    EXPECT_FLOAT_EQ(options->oldSFXvolume, 30);

    // The thumbs stand at the stored values: half-way and three tenths along the track.
    const eng::Rect music = OptionsScene::MusicSliderRect(options->Position);
    EXPECT_NEAR(Thumb("slider-thumb-music").x, music.x + (music.width - 62) * 0.5f, 1e-3);
    const eng::Rect effects = OptionsScene::EffectsSliderRect(options->Position);
    EXPECT_NEAR(Thumb("slider-thumb-sound").x, effects.x + (effects.width - 62) * 0.3f, 1e-3);
    EXPECT_EQ(Drawn("slider-track").size(), 2u) << "both sliders share the one track";
}

TEST_F(Options, AStoredZeroIsNotAppliedUntilItsSliderMoves) {
    OptionsScene* options = OpenWith(0, 40);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(MessagesStarting("Set "), (std::vector<std::string>{"Set SFX Vol 0.4"}));
}

TEST_F(Options, FractionalSliderValuesApplyTruncatedAndStillMarkTheVolumesChosen) {
    OptionsScene* options = OpenWith(0, 0);
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(MessagesStarting("Set ").empty());
    struct Case {
        float music, effects;
        int storedMusic, storedEffects;
    };
    for (const Case& c : {Case{99.7f, 0.4f, 99, 0}, Case{12.9f, 100, 12, 100}}) {
        eng::Prefs::DeleteKey("VolumeSet");
        options->iMUS_Volume = c.music;
        options->iSFX_Volume = c.effects;
        options->do_options();
        EXPECT_EQ(eng::Prefs::GetInt("MUSVolume"), c.storedMusic) << c.music;
        EXPECT_EQ(eng::Prefs::GetInt("SFXVolume"), c.storedEffects) << c.effects;
        EXPECT_FLOAT_EQ(Gen::MUS_Volume, static_cast<float>(c.storedMusic) / 100);
        EXPECT_EQ(eng::Prefs::GetInt("VolumeSet"), 1);
        // The comparison is on the unrounded value: 0.4 differs from 0.
        EXPECT_FLOAT_EQ(options->oldSFXvolume, c.effects);
    }
}

TEST_F(Options, TheThumbFollowsTheFingerWithoutJumpingAndATrackPressCentresIt) {
    OptionsScene* options = OpenWith(50, 30);
    ASSERT_NE(options, nullptr);
    const eng::Rect track = OptionsScene::MusicSliderRect(options->Position);
    const float travel = track.width - 62;
    const eng::Rect thumb = Thumb("slider-thumb-music");

    // Grabbed near its right edge, the thumb stays put, then moves as far as the finger.
    const eng::Vec2 grab{thumb.x + 50, thumb.center().y};
    const eng::Vec2 p = ToScreen(grab);
    h.Down(0, p.x, p.y);
    h.Step();
    EXPECT_FLOAT_EQ(options->iMUS_Volume, 50) << "no jump on the press";
    h.Move(0, p.x + 96.5f, p.y);
    h.Step();
    EXPECT_NEAR(options->iMUS_Volume, 50 + 96.5f / travel * 100, 1e-3);
    EXPECT_NEAR(Thumb("slider-thumb-music").x, thumb.x + 96.5f, 1e-3);
    // Dragged off the end and back above the panel: clamped, horizontal only.
    h.Move(0, p.x + 900, p.y + 200);
    h.Step();
    EXPECT_FLOAT_EQ(options->iMUS_Volume, 100);
    EXPECT_EQ(eng::Prefs::GetInt("MUSVolume"), 100);
    h.Up(0, p.x + 900, p.y + 200);
    h.Step();
    // Lifted, a move of the mouse elsewhere moves nothing.
    h.backend().QueueMouse(ToScreen({100, 100}), 0, false, false, false);
    h.Step();
    EXPECT_FLOAT_EQ(options->iMUS_Volume, 100);
    EXPECT_FLOAT_EQ(options->iSFX_Volume, 30) << "the other slider was never touched";

    // A press on the bare track brings the thumb's centre under the finger.
    const eng::Rect effects = OptionsScene::EffectsSliderRect(options->Position);
    DragGui({effects.x + 31 + travel * 0.75f, effects.center().y},
            {effects.x + 31 + travel * 0.75f, effects.center().y}, 1);
    EXPECT_NEAR(options->iSFX_Volume, 75, 1e-3);
    EXPECT_EQ(eng::Prefs::GetInt("SFXVolume"), 75);
    EXPECT_FLOAT_EQ(options->iMUS_Volume, 100);
}

TEST_F(Options, EachSlidersValueIsShownAndTheEffectsSliderClicksEveryTenItMoves) {
    OptionsScene* options = OpenWith(50, 30);
    ASSERT_NE(options, nullptr);
    std::vector<std::string> labels;
    for (const eng::GuiDrawCommand& c : eng::Gui::drawList())
        if (c.kind == eng::GuiDrawCommand::Kind::Label) labels.push_back(c.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"50", "30"}));
    EXPECT_EQ(Plays("click"), 1) << "only the menu's: opening the screen is silent";

    // From 30 to 62 in five steps: at 42.8 and 55.6, each at the volume just chosen.
    const eng::Rect effects = OptionsScene::EffectsSliderRect(options->Position);
    const float travel = effects.width - 62;
    eng::AudioOut::ClearHistory();
    DragGui({effects.x + 31 + travel * 0.3f, effects.center().y},
            {effects.x + 31 + travel * 0.62f, effects.center().y}, 5);
    ASSERT_EQ(Plays("click"), 2);
    EXPECT_FLOAT_EQ(eng::AudioOut::history().back().volume, 0.55f);
}

TEST_F(Options, TheMouseDragsAThumbWhenNoFingerIsDown) {
    OptionsScene* options = OpenWith(20, 30);
    ASSERT_NE(options, nullptr);
    const eng::Rect thumb = Thumb("slider-thumb-sound");
    const eng::Vec2 at = ToScreen(thumb.center());
    h.backend().QueueMouse(at, 0, true, false, true);
    h.Step();
    h.backend().QueueMouse({at.x - 1000, at.y}, 0, false, false, true);
    h.Step();
    EXPECT_FLOAT_EQ(options->iSFX_Volume, 0);
    h.backend().QueueMouse({at.x - 1000, at.y}, 0, false, true, false);
    h.Step();
    EXPECT_EQ(eng::Prefs::GetInt("SFXVolume"), 0);
    EXPECT_FLOAT_EQ(options->iMUS_Volume, 20);
}

TEST_F(Options, TheMusicPlaysUnderTheScreenAndFollowsItsSlider) {
    OptionsScene* options = OpenWith(50, 30);
    ASSERT_NE(options, nullptr);
    eng::AudioSource* music = options->Music.get();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->isPlaying());
    options->iMUS_Volume = 10;
    h.Step();
    int voices = 0;
    for (const eng::AudioOut::Voice& v : eng::AudioOut::voices()) {
        if (v.id != music->voiceId()) continue;
        ++voices;
        EXPECT_FLOAT_EQ(v.volume, 0.1f);
    }
    EXPECT_EQ(voices, 1);
}

TEST_F(Options, MenuLeavesAfterHalfASecondAndASliderMovedMeanwhileStillApplies) {
    OptionsScene* options = OpenWith(50, 30);
    ASSERT_NE(options, nullptr);
    TapGui(options->ButtonMenu.gRect.center());
    EXPECT_TRUE(options->ButtonMenuPressed.enabled);
    EXPECT_EQ(Drawn("button-menu").size(), 0u);
    EXPECT_EQ(Drawn("button-menu-pressed").size(), 1u);
    EXPECT_EQ(Drawn("button-more").size(), 1u) << "the other way out stays drawn";
    // The other way out is dead now: one scene request only.
    TapGui(options->ButtonMore.gRect.center());
    EXPECT_FALSE(options->ButtonMorePressed.enabled);

    const eng::Rect effects = OptionsScene::EffectsSliderRect(options->Position);
    DragGui({effects.x + 31, effects.center().y}, {effects.x + 31, effects.center().y}, 1);
    EXPECT_EQ(eng::Prefs::GetInt("SFXVolume"), 0);
    ASSERT_TRUE(BackOnTheMenu());
}

TEST_F(Options, GamesLeadsToTheMoreGamesScreenAndItsMenuBack) {
    OptionsScene* options = OpenWith(50, 30);
    ASSERT_NE(options, nullptr);
    TapGui(options->ButtonMore.gRect.center());
    EXPECT_TRUE(options->ButtonMorePressed.enabled);
    ASSERT_TRUE(h.StepUntil([] { return eng::Scenes::activeName() == "AdvertScene"; }, 40));
}

// Options, both sliders dragged, Menu, then the next start of the game.
TEST(OptionsFlow, VolumesChosenByFingerAreKeptAndStartUpNoLongerWritesTheDefaults) {
    screenstest::ScreenFixture f;
    ASSERT_TRUE(f.StartMenu());
    EXPECT_FALSE(f.MessagesStarting("Set MUS Vol").empty()) << "the first start writes 50";
    auto* options = f.Open<OptionsScene>(f.menu->ButtonOptions, "OptionsScene", "OptionsRoot");
    ASSERT_NE(options, nullptr);

    const float travel = 448 - 62;
    const eng::Rect music = OptionsScene::MusicSliderRect(options->Position);
    const float musicThumb = music.x + 31 + travel * 0.5f;
    f.DragGui({musicThumb, music.center().y}, {musicThumb + travel * 0.3f, music.center().y});
    const eng::Rect effects = OptionsScene::EffectsSliderRect(options->Position);
    const float effectsThumb = effects.x + 31 + travel * 0.3f;
    f.DragGui({effectsThumb, effects.center().y},
              {effectsThumb - travel * 0.2f, effects.center().y});
    EXPECT_NEAR(options->iMUS_Volume, 80, 1e-3);
    EXPECT_NEAR(options->iSFX_Volume, 10, 1e-3);

    f.TapGui(options->ButtonMenu.gRect.center());
    ASSERT_TRUE(f.BackOnTheMenu());

    f.h.Restart();
    f.h.ClearLogs();
    ASSERT_TRUE(f.StartMenu());
    EXPECT_TRUE(f.MessagesStarting("Set ").empty()) << "start-up no longer writes the defaults";
    EXPECT_EQ(eng::Prefs::GetInt("VolumeSet"), 1);
    // 80 and 10 give or take the float's last place, truncated.
    const int mus = eng::Prefs::GetInt("MUSVolume"), sfx = eng::Prefs::GetInt("SFXVolume");
    EXPECT_TRUE(mus == 79 || mus == 80) << mus;
    EXPECT_TRUE(sfx == 9 || sfx == 10) << sfx;
    EXPECT_FLOAT_EQ(Gen::MUS_Volume, static_cast<float>(mus) / 100);
    ASSERT_NE(f.menu->audio(), nullptr);
    EXPECT_FLOAT_EQ(f.menu->audio()->volume, Gen::SFX_Volume);
}

// The vibration switch shows only where the device vibrates; a tap turns it over (and
// buzzes when it turns on), and the choice is kept for the next start.
TEST(OptionsVibration, TheSwitchShowsWhereTheDeviceVibratesAndItsChoiceIsKept) {
    screenstest::ScreenFixture f;
    ASSERT_TRUE(f.StartMenu());
    auto* options = f.Open<OptionsScene>(f.menu->ButtonOptions, "OptionsScene", "OptionsRoot");
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(f.Drawn("slider-track").size(), 2u) << "no motor, no switch";

    f.h.backend().SetCanVibrate(true);
    const auto label = [](std::string_view text) {
        for (const eng::GuiDrawCommand& c : eng::Gui::drawList())
            if (c.kind == eng::GuiDrawCommand::Kind::Label && c.text == text) return true;
        return false;
    };
    const eng::Rect track = options->VibrationSwitch.gRect;
    const auto knobAt = [&] {
        for (const eng::GuiDrawCommand& c : f.Drawn("slider-thumb-sound"))
            if (c.rect.y == track.y) return c.rect.x;
        return -1.0f;
    };
    struct Step {
        bool on;
        std::vector<int> buzzes;
    };
    // On until chosen; then off, on again, and off.
    const Step steps[] = {{true, {}}, {false, {}}, {true, {Vibration::kWordMs}}, {false, {}}};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) f.TapGui(track.center());
        f.h.Step();
        EXPECT_EQ(Vibration::On(), steps[i].on);
        EXPECT_EQ(f.Drawn("slider-track").size(), 3u);
        EXPECT_TRUE(label("Vibration"));
        EXPECT_TRUE(label(steps[i].on ? "On" : "Off"));
        EXPECT_EQ(knobAt(), steps[i].on ? track.xMax() - track.height : track.x);
        EXPECT_EQ(f.h.backend().vibrations(), steps[i].buzzes);
        f.h.backend().ClearVibrations();
    }

    f.TapGui(options->ButtonMenu.gRect.center());
    ASSERT_TRUE(f.BackOnTheMenu());
    f.h.Restart();
    ASSERT_TRUE(f.StartMenu());
    EXPECT_FALSE(Vibration::On()) << "kept for the next start";
}

}  // namespace
