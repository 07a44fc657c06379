// A restless player on the options, instructions and more-games screens: taps, drags,
// flicks, a second finger, a cancelled touch and the mouse, anywhere but the ways out,
// on a landscape and on a portrait screen. Every screen stays in a state a player could
// want, and its Menu button still leads back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "glue/Gen.h"
#include "platform/gallery.h"
#include "platform/gui.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "screens/AdvertScene.h"
#include "screens/Instruct1.h"
#include "screens/OptionsScene.h"
#include "tests/screens/ScreenFixture.h"

namespace {

struct Shape {
    int width, height;
};

class RandomPlay : public screenstest::ScreenFixture, public ::testing::TestWithParam<Shape> {
  protected:
    // GetParam() is static and set before gtest builds the test object, so it can be read here
    // while the first base is still being constructed.
    RandomPlay() : ScreenFixture(GetParam().width, GetParam().height) {}

    // Steps a linear congruential generator, whose unsigned arithmetic wraps modulo 2^32, and
    // returns a value from 0 up to but not including range. The shift drops the low 8 bits, which
    // repeat with short periods in such a generator. With range 6, a remainder of 50000 gives 3.0
    // and the largest, 99999, gives 5.99994, so a cast to int yields 0 to 5.
    float Next(float range) {
        seed_ = seed_ * 1664525u + 1013904223u;
        return static_cast<float>((seed_ >> 8) % 100000u) / 100000.0f * range;
    }
    // A screen point (y up) that is not on one of the rectangles (GUI units).
    eng::Vec2 PointAvoiding(std::initializer_list<eng::Rect> keepOff) {
        // Draws again until a point lies clear of every rectangle, so the rectangles must leave
        // part of the screen free or the loop does not end.
        for (;;) {
            const eng::Vec2 p{Next(static_cast<float>(eng::Screen::width())),
                              Next(static_cast<float>(eng::Screen::height()))};
            // The inverse of ToScreen: GUI y runs down, screen y up. At height 768 with a RatioY
            // of 1, a point at y 700 is tested at GUI y 68.
            const eng::Vec2 gui{p.x / Gen::RatioX,
                                (static_cast<float>(eng::Screen::height()) - p.y) / Gen::RatioY};
            bool clear = true;
            for (const eng::Rect& r : keepOff) clear = clear && !r.Contains(gui);
            if (clear) return p;
        }
    }
    // One gesture of the player's, chosen at random; `check` runs after every frame.
    template <class Check>
    void Gesture(std::initializer_list<eng::Rect> keepOff, Check check) {
        // Only the two ends keep off the rectangles. The straight path between them may cross a
        // button, and the checks still demand the same scene.
        const eng::Vec2 a = PointAvoiding(keepOff), b = PointAvoiding(keepOff);
        const int kind = static_cast<int>(Next(6));
        const int steps = 1 + static_cast<int>(Next(12));
        // A failed ASSERT inside check leaves just that lambda, so the gesture plays on to its
        // end; the loops in the tests stop through HasFailure().
        auto step = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                h.Step();
                check();
            }
        };
        auto along = [&](float t) {
            return eng::Vec2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        };
        switch (kind) {
            case 0:  // a tap
                h.Down(0, a.x, a.y);
                step(1);
                h.Up(0, a.x, a.y);
                break;
            case 1:  // a drag, lifted where it ends
            case 2:  // a drag the system cancels
                h.Down(0, a.x, a.y);
                step(1);
                for (int i = 1; i <= steps; ++i) {
                    const eng::Vec2 p = along(static_cast<float>(i) / static_cast<float>(steps));
                    h.Move(0, p.x, p.y);
                    step(1);
                }
                if (kind == 1)
                    h.Up(0, b.x, b.y);
                else
                    h.Cancel(0, b.x, b.y);
                break;
            case 3: {  // a second finger comes and goes during a drag
                h.Down(0, a.x, a.y);
                step(1);
                h.Down(1, b.x, b.y);
                for (int i = 1; i <= steps; ++i) {
                    const eng::Vec2 p = along(static_cast<float>(i) / static_cast<float>(steps));
                    h.Move(0, p.x, p.y);
                    // With 7 steps the second finger lifts at step 3. With 1 step, steps / 2 is 0
                    // and no i matches, so the lift comes after the loop instead and finger 1 is
                    // not left down.
                    if (i == steps / 2) h.Up(1, b.x, b.y);
                    step(1);
                }
                h.Up(0, b.x, b.y);
                if (steps < 2) h.Up(1, b.x, b.y);
                break;
            }
            case 4:  // the first finger lifts while a second keeps dragging
                h.Down(0, a.x, a.y);
                h.Down(1, b.x, b.y);
                step(1);
                h.Up(0, a.x, a.y);
                // Finger 1 went down at b, so t runs from 1 back to 0 and it travels to a, where
                // it lifts.
                for (int i = 1; i <= steps; ++i) {
                    const eng::Vec2 p =
                        along(1 - static_cast<float>(i) / static_cast<float>(steps));
                    h.Move(1, p.x, p.y);
                    step(1);
                }
                h.Up(1, a.x, a.y);
                break;
            default:  // the mouse
                // The first flag is set just in the opening event, the second just in the closing
                // one, the third in all but the closing one.
                h.backend().QueueMouse(a, 0, true, false, true);
                step(1);
                for (int i = 1; i <= steps; ++i) {
                    h.backend().QueueMouse(along(static_cast<float>(i) / static_cast<float>(steps)),
                                           0, false, false, true);
                    step(1);
                }
                h.backend().QueueMouse(b, 0, false, true, false);
                break;
        }
        // No case steps after its last lift, cancel or release, so these 1 to 20 frames let the
        // screen react to it under check.
        step(1 + static_cast<int>(Next(20)));
    }

    // Each test gets a new object and so the same sequence of numbers, which makes a failure
    // repeatable.
    std::uint32_t seed_ = 20261223;
};

TEST_P(RandomPlay, OptionsSlidersStayInRangeAndWhatIsShownIsWhatIsStored) {
    ASSERT_TRUE(StartMenu());
    auto* options = Open<OptionsScene>(menu->ButtonOptions, "OptionsScene", "OptionsRoot");
    ASSERT_NE(options, nullptr);
    auto check = [&] {
        ASSERT_GE(options->iMUS_Volume, 0);
        ASSERT_LE(options->iMUS_Volume, 100);
        ASSERT_GE(options->iSFX_Volume, 0);
        ASSERT_LE(options->iSFX_Volume, 100);
        ASSERT_EQ(eng::Prefs::GetInt("MUSVolume"), static_cast<int>(options->iMUS_Volume));
        ASSERT_EQ(eng::Prefs::GetInt("SFXVolume"), static_cast<int>(options->iSFX_Volume));
        ASSERT_FLOAT_EQ(Gen::SFX_Volume, static_cast<float>(eng::Prefs::GetInt("SFXVolume")) / 100);
        ASSERT_EQ(eng::Scenes::activeName(), "OptionsScene");
    };
    std::set<int> levels;
    // Enough gestures that the sliders get moved about on every shape, where they cover
    // a smaller share of a wide screen.
    for (int i = 0; i < 300 && !HasFailure(); ++i) {
        Gesture({options->ButtonMenu.gRect, options->ButtonMore.gRect}, check);
        levels.insert(static_cast<int>(options->iMUS_Volume) / 10);
        levels.insert(100 + static_cast<int>(options->iSFX_Volume) / 10);
    }
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(levels.size(), 8u) << "the player moved both sliders about";
    TapGui(options->ButtonMenu.gRect.center());
    EXPECT_TRUE(BackOnTheMenu());
}

TEST_P(RandomPlay, InstructionPagesStayInTheRowAndComeToRestOnAWholePage) {
    ASSERT_TRUE(StartMenu());
    auto* screen = Open<Instruct1>(menu->ButtonInfo, "InstructScene", "InstructRoot");
    ASSERT_NE(screen, nullptr);
    auto* gallery = eng::Find("Gallery")->GetComponent<eng::SwipeGallery>();
    auto check = [&] {
        ASSERT_GE(gallery->pagePosition(), 0);
        ASSERT_LE(gallery->pagePosition(), 5);
        int pages = 0;
        float strength = 0;
        for (const eng::GuiDrawCommand& c : eng::Gui::drawList())
            if (c.texture && c.texture->name.starts_with("instructions-")) {
                ++pages;
                // Sums the alphas of the pages in the last repaint. Two pages might hold 0.3 and
                // 0.7, a lone one must hold 1; the tolerance absorbs float rounding.
                strength += c.color.a;
            }
        ASSERT_GE(pages, 1);
        ASSERT_LE(pages, 2);
        ASSERT_NEAR(strength, 1, 1e-4) << "the two pages share one page's strength";
        ASSERT_EQ(eng::Scenes::activeName(), "InstructScene");
    };
    std::set<int> pagesSeen;
    for (int i = 0; i < 150 && !HasFailure(); ++i) {
        Gesture({screen->ButtonMenu.gRect}, check);
        h.Step(16);  // every finger is up: the pager settles on a page
        ASSERT_FALSE(gallery->dragging());
        ASSERT_FALSE(gallery->settling());
        // Exact equality is meant: settling has to land on the whole number itself, not just near
        // it.
        ASSERT_EQ(gallery->pagePosition(), static_cast<float>(gallery->page()));
        pagesSeen.insert(gallery->page());
    }
    EXPECT_EQ(pagesSeen.size(), 6u) << "the player went through every page";
    TapGui(screen->ButtonMenu.gRect.center());
    EXPECT_TRUE(BackOnTheMenu());
}

TEST_P(RandomPlay, TheMenuStaysReadyWhateverLandsBesideItsButtons) {
    ASSERT_TRUE(StartMenu());
    auto check = [&] {
        ASSERT_EQ(eng::Scenes::activeName(), "MenuScene");
        ASSERT_FALSE(menu->ButtonPlayPressed.enabled || menu->ButtonScoresPressed.enabled ||
                     menu->ButtonOptionsPressed.enabled || menu->ButtonInfoPressed.enabled);
    };
    for (int i = 0; i < 100 && !HasFailure(); ++i)
        Gesture({menu->ButtonPlay.gRect, menu->ButtonScores.gRect, menu->ButtonOptions.gRect,
                 menu->ButtonInfo.gRect},
                check);
    ASSERT_FALSE(HasFailure());
    TapGui(menu->ButtonPlay.gRect.center());
    EXPECT_TRUE(h.StepUntil([] { return eng::Scenes::activeName() == "GameScene"; }, 60))
        << "Play still leads to the game";
}

TEST_P(RandomPlay, MoreGamesTilesWobbleOneAtATimeWhateverThePlayerDoes) {
    h.Start();
    h.Step(40);
    eng::Scenes::Load("AdvertScene");
    h.Step(2);
    auto* screen = eng::Find("AdvertRoot")->GetComponent<AdvertScene>();
    ASSERT_NE(screen, nullptr);
    auto check = [&] {
        // A command whose matrix differs from the GUI's own counts as a turned tile. At most one
        // may be turned in a frame, and none need be.
        int turned = 0;
        for (int i = 1; i <= 4; ++i)
            for (const auto& c : Drawn("advert-" + std::to_string(i)))
                turned += c.matrix != Gen::GUI_Matrix ? 1 : 0;
        ASSERT_LE(turned, 1);
        ASSERT_GE(screen->idx, 0);
        ASSERT_LE(screen->idx, 3);
        ASSERT_EQ(eng::Scenes::activeName(), "AdvertScene");
    };
    std::set<int> wobbled;
    for (int i = 0; i < 100 && !HasFailure(); ++i) {
        Gesture({screen->ButtonMenu.gRect}, check);
        // check holds idx to 0 to 3, so four different values after the loop mean that each index
        // came up.
        wobbled.insert(screen->idx);
    }
    EXPECT_EQ(wobbled.size(), 4u) << "every tile had its turn";
    TapGui(screen->ButtonMenu.gRect.center());
    EXPECT_TRUE(BackOnTheMenu());
}

INSTANTIATE_TEST_SUITE_P(Screens, RandomPlay,
                         ::testing::Values(Shape{1024, 768}, Shape{720, 1280}, Shape{390, 844},
                                           Shape{844, 390}, Shape{1680, 720}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
