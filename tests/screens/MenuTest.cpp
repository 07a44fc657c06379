// The menu through the real start-up: its set-up, the order it draws in, each button's
// way to its scene, and the placeholder screens' way back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glue/First.h"
#include "glue/Gen.h"
#include "platform/audio.h"
#include "platform/gui.h"
#include "platform/lines.h"
#include "platform/prefs.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "prefs/VaultStore.h"
#include "screens/MenuScene.h"
#include "tests/harness/Harness.h"
#include "tests/screens/ScreenProbe.h"

namespace {

using screenstest::CountDrawn;
using screenstest::ToScreen;

constexpr int kHalfSecond = 30;  // frames of the routines' wait

class Menu : public ::testing::Test {
  protected:
    void SetUp() override {
        h.Start();
        ASSERT_TRUE(h.StepUntil([] { return eng::Find("MenuRoot") != nullptr; }, 60));
        h.Step();  // its first GUI pass
        menu = eng::Find("MenuRoot")->GetComponent<MenuScene>();
        ASSERT_NE(menu, nullptr);
    }
    // A finger down and up at the GUI point (two frames).
    void TapGui(eng::Vec2 gui) {
        const eng::Vec2 p = ToScreen(gui);
        h.Tap(p.x, p.y);
    }
    static int Clicks() {
        int n = 0;
        for (const auto& r : eng::AudioOut::history())
            if (r.clip == "click") ++n;
        return n;
    }

    harness::Harness h;
    MenuScene* menu = nullptr;
};

TEST_F(Menu, TheStartUpsLowerCaseNameReachesTheMenu) {
    EXPECT_STREQ(First::startScene, "menuscene");
    EXPECT_EQ(eng::Scenes::activeName(), "MenuScene");
}

TEST_F(Menu, SetUpHidesThePressedImagesAndFramesPlayOverTheBackground) {
    EXPECT_FALSE(menu->ButtonPlayPressed.enabled);
    EXPECT_FALSE(menu->ButtonScoresPressed.enabled);
    EXPECT_FALSE(menu->ButtonOptionsPressed.enabled);
    EXPECT_FALSE(menu->ButtonInfoPressed.enabled);

    eng::Transform* plane = menu->transform().Find("Background");
    ASSERT_NE(plane, nullptr);
    auto* renderer = plane->gameObject().GetComponent<eng::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->material, menu->BackgroundMaterial);
    EXPECT_EQ(renderer->mesh->vertices.at(3), (eng::Vec3{1024, 768, 200}));

    const eng::Rect& r = menu->ButtonPlay.gRect;
    ASSERT_EQ(Gen::HighlightFramePoints.size(), 5u);
    EXPECT_EQ(Gen::HighlightFramePoints[0], (eng::Vec3{r.x, 768 - r.y, 150}));
    EXPECT_EQ(Gen::HighlightFramePoints[2], (eng::Vec3{r.xMax(), 768 - r.yMax(), 150}));
    ASSERT_NE(eng::Find("HighlightFrame"), nullptr);

    ASSERT_NE(menu->audio(), nullptr);
    EXPECT_FLOAT_EQ(menu->audio()->volume, 0.3f) << "the default effects volume";
}

TEST_F(Menu, DrawsTheTitleThenOptionsScoresInfoPlay) {
    std::vector<std::string> drawn;
    for (const eng::GuiDrawCommand& c : eng::Gui::drawList()) {
        // The banner is drawn by its own behaviour, above the menu (Banner tests).
        if (!c.texture || c.texture->name == "banner") continue;
        drawn.push_back(c.texture->name);
        EXPECT_EQ(c.matrix, Gen::GUI_Matrix);
        EXPECT_EQ(c.depth, 0);
    }
    EXPECT_EQ(drawn, (std::vector<std::string>{"title", "button-options", "button-scores",
                                               "button-info", "button-play"}));
}

struct Way {
    const char* button;
    std::string scene;
    MyTexture2D MenuScene::*normal;
    MyTexture2D MenuScene::*pressed;
};
void PrintTo(const Way& w, std::ostream* os) {
    *os << w.button;
}

class MenuButtons : public Menu, public ::testing::WithParamInterface<Way> {};

TEST_P(MenuButtons, EachLeadsToItsSceneHalfASecondAfterTheClick) {
    const Way& w = GetParam();
    const MyTexture2D& normal = menu->*w.normal;
    const MyTexture2D& pressed = menu->*w.pressed;
    const std::string picture = normal.tex->name;
    eng::AudioOut::ClearHistory();

    TapGui(normal.gRect.center());
    EXPECT_TRUE(pressed.enabled) << w.button;
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(CountDrawn(picture), 0) << "a used button is no longer drawn";
    EXPECT_EQ(CountDrawn(picture + "-pressed"), 1) << "its pressed image stands in its place";

    h.Step(kHalfSecond - 4);
    EXPECT_EQ(eng::Scenes::activeName(), "MenuScene") << "the menu keeps running while it waits";
    ASSERT_TRUE(h.StepUntil([&] { return eng::Scenes::activeName() == w.scene; }, 8)) << w.button;
    EXPECT_EQ(Clicks(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    All, MenuButtons,
    ::testing::Values(
        Way{"Play", "GameScene", &MenuScene::ButtonPlay, &MenuScene::ButtonPlayPressed},
        Way{"Scores", "HighScoresScene", &MenuScene::ButtonScores, &MenuScene::ButtonScoresPressed},
        Way{"Options", "OptionsScene", &MenuScene::ButtonOptions, &MenuScene::ButtonOptionsPressed},
        Way{"Info", "InstructScene", &MenuScene::ButtonInfo, &MenuScene::ButtonInfoPressed}),
    [](const auto& info) { return std::string(info.param.button); });

TEST_F(Menu, PlayPressedTwiceCountsOneRunAndAsksForFullScreenOnce) {
    const int runs = eng::Prefs::GetInt("RunCount");
    EXPECT_EQ(runs, 1) << "the start-up's own count";
    EXPECT_EQ(h.backend().fullScreenRequests(), 0);
    TapGui(menu->ButtonPlay.gRect.center());
    TapGui(menu->ButtonPlay.gRect.center());
    EXPECT_EQ(eng::Prefs::GetInt("RunCount"), runs + 1);
    EXPECT_EQ(h.CountMessage("LoadScene GameScene"), 1);
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(h.backend().fullScreenRequests(), 1) << "in the press itself, the player's gesture";
}

TEST_F(Menu, ScoresLeavesNoScoreToEnterInTheSavedStore) {
    VaultStore::SetInt("CurrentScore", 4321);  // an unfinished hand-over
    ASSERT_TRUE(VaultStore::Save());
    TapGui(menu->ButtonScores.gRect.center());
    First::SetKey();  // reads the file again, dropping anything unsaved
    EXPECT_EQ(VaultStore::GetInt("CurrentScore", -1), 0);
}

TEST_F(Menu, APressBetweenButtonsOrOnTheTitleDoesNothing) {
    const eng::Rect play = menu->ButtonPlay.gRect;
    const eng::Rect scores = menu->ButtonScores.gRect;
    ASSERT_LT(play.yMax(), scores.y) << "the column leaves a gap between buttons";
    const int runs = eng::Prefs::GetInt("RunCount");
    for (eng::Vec2 gui : {eng::Vec2{play.center().x, (play.yMax() + scores.y) / 2},
                          eng::Vec2{play.x - 1, play.center().y}, menu->FreeImage.gRect.center()})
        TapGui(gui);
    // The bottom edge belongs to the next row down, not to Play.
    TapGui({play.center().x, play.yMax()});
    h.Step(kHalfSecond * 2);
    EXPECT_FALSE(menu->ButtonPlayPressed.enabled || menu->ButtonScoresPressed.enabled ||
                 menu->ButtonOptionsPressed.enabled || menu->ButtonInfoPressed.enabled);
    EXPECT_EQ(eng::Prefs::GetInt("RunCount"), runs);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_EQ(eng::Scenes::activeName(), "MenuScene");
}

// The button under a mouse stands a little forward and the pointer is a hand; away from
// the buttons, or with fingers alone, neither.
TEST_F(Menu, TheButtonUnderTheMouseAnswersAndThePointerIsAHand) {
    const eng::Rect play = menu->ButtonPlay.gRect;
    auto drawnPlay = [&] {
        for (const eng::GuiDrawCommand& c : eng::Gui::drawList())
            if (c.texture == menu->ButtonPlay.tex) return c.rect;
        return eng::Rect{};
    };
    EXPECT_EQ(drawnPlay(), play);
    EXPECT_FALSE(eng::Application::pointerHand()) << "no mouse yet";
    // The mouse passes over Play without pressing.
    h.backend().QueueMouse(ToScreen(play.center()), 0, false, false, false);
    h.Step(2);
    EXPECT_TRUE(eng::Application::pointerHand());
    const eng::Rect lit = drawnPlay();
    EXPECT_LT(lit.x, play.x);
    EXPECT_GT(lit.width, play.width);
    EXPECT_NEAR(lit.center().x, play.center().x, 0.01);
    h.backend().QueueMouse(ToScreen(menu->FreeImage.gRect.center()), 0, false, false, false);
    h.Step(2);
    EXPECT_FALSE(eng::Application::pointerHand());
    EXPECT_EQ(drawnPlay(), play);
}

TEST_F(Menu, TheClickPlaysAtTheEffectsVolumeOfTheMenusCreation) {
    Gen::SetSFXVolume(90);  // changed after the menu was made
    eng::AudioOut::ClearHistory();
    TapGui(menu->ButtonInfo.gRect.center());
    ASSERT_EQ(eng::AudioOut::history().size(), 1u);
    EXPECT_EQ(eng::AudioOut::history()[0].clip, "click");
    EXPECT_FLOAT_EQ(eng::AudioOut::history()[0].volume, 0.3f);
}

}  // namespace
