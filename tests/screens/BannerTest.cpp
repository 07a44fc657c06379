// The menu's banner: drawn over the menu, still for five seconds, then wobbling with
// its sound and resting 5, 10 or 15 seconds; a press opens its page once.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "glue/Gen.h"
#include "platform/browser.h"
#include "platform/gui.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "screens/Wobble.h"
#include "screens/pushinfo.h"
#include "tests/screens/ScreenFixture.h"

namespace {

// Drives the pushinfo component on the menu's Banner object, then checks the browser's address
// rules without any scene. SetUp starts the menu, keeps the component and works out from
// hilighttime when it was created. The tests read angle to know whether a wobble runs, the draw
// matrix to know what is on the screen, and the sound and address histories for the effects. Where
// the wait itself is not under test, they set hilighttime to the present, which makes a wobble
// start within a few frames.
class Banner : public screenstest::ScreenFixture, public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartMenu());
        eng::GameObject* obj = eng::Find("Banner");
        ASSERT_NE(obj, nullptr);
        banner = obj->GetComponent<pushinfo>();
        ASSERT_NE(banner, nullptr);
        created = banner->hilighttime - 5;
    }
    // A banner that is not drawn, or is drawn more than once, does not count as upright either.
    // The size test has to come first, since it guards drawn[0].
    static bool Upright() {
        const auto drawn = Drawn("banner");
        return drawn.size() == 1 && drawn[0].matrix == Gen::GUI_Matrix;
    }
    void Press() { TapGui(banner->PushInfoTex.gRect.center()); }

    pushinfo* banner = nullptr;
    float created = 0;
};

TEST_F(Banner, DrawsAboveTheMenuInTheStripUnderItsButtons) {
    const auto drawn = Drawn("banner");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].depth, -1);
    EXPECT_GT(banner->PushInfoTex.gRect.y, menu->ButtonInfo.gRect.yMax());
    EXPECT_LE(banner->PushInfoTex.gRect.yMax(), Gen::NVR);
    EXPECT_FLOAT_EQ(banner->audio()->volume, Gen::SFX_Volume);
    EXPECT_EQ(banner->anarray, kWobbleTable);
    EXPECT_TRUE(banner->infotexAND.empty()) << "the build's default address";
}

TEST_F(Banner, StaysStillForFiveSecondsThenWobblesOnceWithOneSound) {
    eng::AudioOut::ClearHistory();
    // The loop ends half a frame (1/120 s) early, so that rounding in the float times cannot carry
    // it into the frame where the wobble is due. The next check then allows two frames for the
    // start.
    while (eng::Time::time() < created + 5 - 1.0f / 120) {
        ASSERT_EQ(banner->angle, 0);
        ASSERT_TRUE(Upright());
        h.Step();
    }
    ASSERT_TRUE(h.StepUntil([&] { return banner->angle != 0; }, 2));
    EXPECT_EQ(Plays("wobble"), 1);
    EXPECT_FALSE(Upright()) << "the repaint drew it turned";
    int frames = 0;
    std::set<int> angles;
    // The limit of 100 frames ends the loop if the angle never returns to 0; the frame count below
    // would then fail.
    while (banner->angle != 0 && frames < 100) {
        const auto drawn = Drawn("banner");
        ASSERT_EQ(drawn.size(), 1u);
        // The turn of the picture's top edge, in whole degrees.
        const eng::Vec3 a = drawn[0].matrix.MultiplyPoint({0, 0, 0});
        // Subtracting two transformed points cancels any shift in the matrix and leaves only the
        // edge's direction. An edge running (98.77, 15.64) gives atan2 = 0.157 rad, and times
        // 57.29578 that is 9 degrees.
        const eng::Vec3 b = drawn[0].matrix.MultiplyPoint({100, 0, 0});
        angles.insert(static_cast<int>(std::lround(std::atan2(b.y - a.y, b.x - a.x) * 57.29578f)));
        h.Step();
        ++frames;
    }
    // At two steps a frame, 59 steps take 30 frames. StepUntil already stepped the first of them,
    // which leaves 29 to count here.
    EXPECT_EQ(frames, 29) << "59 steps, one per GUI pass, two passes a frame";
    EXPECT_EQ(Plays("wobble"), 1);
    // Only the repaint is sampled, so every other step goes unseen; reaching the widest turn on
    // either side is enough.
    EXPECT_TRUE(angles.contains(9) || angles.contains(-9)) << "the swing's widest";
    EXPECT_TRUE(Upright());
}

TEST_F(Banner, SuccessiveRestsAreFiveTenOrFifteenSeconds) {
    std::set<int> rests;
    // If the three rests are equally likely, the chance that forty wobbles miss one of them is
    // about 3 × (2/3)^40, less than one in a million.
    for (int wobble = 0; wobble < 40; ++wobble) {
        banner->hilighttime = eng::Time::time();  // no need to sit out each rest
        ASSERT_TRUE(h.StepUntil([&] { return banner->angle != 0; }, 3));
        ASSERT_TRUE(h.StepUntil([&] { return banner->angle == 0; }, 40));
        // Measured in the very frame the wobble ended, when hilighttime already holds the next
        // start. Rounding to whole milliseconds absorbs the float error, so the set can be
        // compared exactly.
        const float rest = banner->hilighttime - eng::Time::time();
        rests.insert(static_cast<int>(std::lround(rest * 1000)));
    }
    EXPECT_EQ(rests, (std::set<int>{5000, 10000, 15000}));
}

TEST_F(Banner, APressOpensThePageOncePerPressAlsoWhileWobbling) {
    banner->infotexAND = "https://example.org/glyphery";
    h.backend().ClearOpenedUrls();
    Press();
    EXPECT_EQ(h.backend().openedUrls().size(), 1u) << "both GUI passes reported; opened once";
    banner->hilighttime = eng::Time::time();
    // Two steps a frame take the angle past 10 in about six frames, so the press lands well inside
    // the 59-step wobble.
    ASSERT_TRUE(h.StepUntil([&] { return banner->angle > 10; }, 10));
    Press();
    EXPECT_EQ(h.backend().openedUrls(), (std::vector<std::string>{"https://example.org/glyphery",
                                                                  "https://example.org/glyphery"}));
    EXPECT_EQ(eng::Scenes::activeName(), "MenuScene");
    EXPECT_FALSE(menu->ButtonInfoPressed.enabled) << "the press reached only the banner";
}

TEST_F(Banner, AnEmptyOrForeignAddressOpensNothing) {
    h.backend().ClearOpenedUrls();
    Press();
    banner->infotexAND = "javascript:alert(1)";
    // Cleared after the first press, so the one line counted below can only come from the
    // javascript address.
    h.ClearLogs();
    Press();
    EXPECT_TRUE(h.backend().openedUrls().empty());
    ASSERT_EQ(h.console().size(), 1u);
    EXPECT_NE(h.console()[0].find("OpenURL refused"), std::string::npos);
}

// With no address the banner is a picture: the pointer over it stays the arrow and the
// keyboard's highlight passes it by; with one it is a button like the menu's.
TEST_F(Banner, OnlyABannerWithAnAddressIsOfferedAsAButton) {
    const eng::Vec2 over = screenstest::ToScreen(banner->PushInfoTex.gRect.center());
    h.backend().QueueMouse(over, 0, false, false, false);
    h.Step(2);
    EXPECT_FALSE(eng::Application::pointerHand());
    for (int i = 0; i < 6; ++i) {
        h.backend().QueueKey(eng::Key::Tab);
        h.Step();
        EXPECT_GT(
            std::abs(Gen::HighlightFramePoints[0].y - (Gen::RefH - banner->PushInfoTex.gRect.y)),
            0.5f)
            << "tab " << i << " stays on the menu's own buttons";
    }
    banner->infotexAND = "https://example.org/glyphery";
    h.backend().QueueMouse(over, 0, false, false, false);
    h.Step(2);
    EXPECT_TRUE(eng::Application::pointerHand());
}

TEST_F(Banner, ADisabledBannerNeitherDrawsNorReactsButKeepsItsTimerAndSound) {
    banner->PushInfoTex.enabled = false;
    banner->infotexAND = "https://example.org/";
    h.backend().ClearOpenedUrls();
    eng::AudioOut::ClearHistory();
    Press();
    EXPECT_TRUE(h.backend().openedUrls().empty());
    EXPECT_TRUE(Drawn("banner").empty());
    // The timer is seen through angle, which has to leave 0 although nothing is drawn; 400 frames
    // outlast the five-second wait.
    ASSERT_TRUE(h.StepUntil([&] { return banner->angle != 0; }, 400));
    EXPECT_EQ(Plays("wobble"), 1);
}

TEST(BrowserAddresses, OnlyHttpAndHttpsAddressesWithAHostAreOpenable) {
    struct Case {
        const char* url;
        bool openable;
    };
    // The capitals show that the scheme is compared without regard to case, and httpsx that it
    // must match as a whole. With three slashes a path follows but the host is empty. A space or a
    // line break makes an otherwise good address fail, even at the front.
    static constexpr Case kCases[] = {
        {"https://example.org/page?x=1", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/", true},
        {"", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"mailto:someone@example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--flag", false},
        {" https://example.org/", false},
        {"httpsx://example.org/", false},
    };
    for (const Case& c : kCases) EXPECT_EQ(eng::Browser::IsOpenable(c.url), c.openable) << c.url;
}

TEST(BrowserAddresses, WithoutAnEngineNothingIsOpenedAndItSaysSo) {
    std::vector<std::string> lines;
    eng::LogConsole::SetSink([&](eng::LogLevel, std::string_view m) { lines.emplace_back(m); });
    EXPECT_FALSE(eng::Browser::OpenURL("https://example.org/"));
    EXPECT_FALSE(eng::Browser::OpenURL("file:///x"));
    // The sink holds a reference to the local lines, so it is taken out before the test can
    // return. For the same reason the checks above are EXPECT, and the first ASSERT, which may
    // return early, comes after this.
    eng::LogConsole::SetSink({});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("OpenURL refused \"file:///x\""), std::string::npos);
}

}  // namespace
