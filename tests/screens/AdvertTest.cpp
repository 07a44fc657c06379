// The more-games screen: the tiles wobbling one at a time in turn with a second's rest,
// the wobble sound at the source's own volume, the tiles' pages and the way back.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "glue/Gen.h"
#include "platform/gui.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "screens/AdvertScene.h"
#include "screens/Wobble.h"
#include "tests/screens/ScreenFixture.h"

namespace {

// Loads AdvertScene afresh for each test and judges it by its effects: the draw commands of the
// last repaint, the history of played sounds and the addresses handed to the backend. SetUp finds
// the AdvertScene component on AdvertRoot, and the tests then step frames until its angle leaves
// 0, the sign that a wobble is running. Turned() tells from the draw matrices which tiles are
// turned, so that idx can be checked against the screen. A test clears the sound, address or log
// history just before the part it counts.
class MoreGames : public screenstest::ScreenFixture, public ::testing::Test {
  protected:
    void SetUp() override {
        h.Start();
        h.Step(40);  // the start-up's services stand
        eng::Scenes::Load("AdvertScene");
        h.Step(2);
        eng::GameObject* root = eng::Find("AdvertRoot");
        ASSERT_NE(root, nullptr);
        screen = root->GetComponent<AdvertScene>();
        ASSERT_NE(screen, nullptr);
        // Read before the first wobble is due, hilighttime is the opening time plus the five
        // seconds' wait, so taking 5 off gives the opening time.
        opened = screen->hilighttime - 5;
    }
    // Which tiles the last repaint drew turned (their matrix is not the GUI's own).
    static std::vector<int> Turned() {
        std::vector<int> out;
        for (int i = 0; i < 4; ++i) {
            const auto drawn = Drawn("advert-" + std::to_string(i + 1));
            // EXPECT records a tile that is missing or drawn twice and carries on, because ASSERT
            // cannot be used in a function that returns a value. That is why the next line tests
            // for empty before it reads drawn[0].
            EXPECT_EQ(drawn.size(), 1u);
            if (!drawn.empty() && drawn[0].matrix != Gen::GUI_Matrix) out.push_back(i);
        }
        return out;
    }

    AdvertScene* screen = nullptr;
    float opened = 0;
};

TEST_F(MoreGames, TilesWobbleOneAtATimeInTurnAfterFiveSecondsWithASecondBetween) {
    EXPECT_EQ(screen->anarray, kWobbleTable);
    eng::AudioOut::ClearHistory();
    // At 60 frames a second, 400 frames are about 6.7 seconds, enough for the five-second wait but
    // still an end if no wobble comes.
    ASSERT_TRUE(h.StepUntil([&] { return screen->angle != 0; }, 400));
    EXPECT_NEAR(eng::Time::time() - opened, 5, 1.0 / 30) << "five seconds after it opened";
    EXPECT_EQ(Plays("wobble"), 1);

    std::vector<int> order{screen->idx};
    std::vector<float> rests;
    bool wobbling = true;
    float restFrom = 0;
    // A wobble of about half a second plus a second's rest makes some 1.5 seconds a tile, so eight
    // seconds hold the four further wobbles the order check needs.
    for (int frame = 0; frame < 60 * 8; ++frame) {
        h.Step();
        // The repaint drew with the step before this frame's last one.
        const std::vector<int> turned = Turned();
        // The angle has already moved on past the table entry that was drawn, hence the minus 1.
        // An entry of 0 draws the tile upright in the middle of a wobble, so a nonzero angle alone
        // does not mean turned. Testing the angle first keeps 0 - 1 from becoming a huge index.
        const bool turning =
            screen->angle != 0 && kWobbleTable[static_cast<std::size_t>(screen->angle - 1)] != 0;
        if (turning) {
            EXPECT_EQ(turned, (std::vector<int>{screen->idx})) << "exactly the one tile turns";
        } else {
            EXPECT_TRUE(turned.empty()) << "every tile upright";
        }
        const bool now = screen->angle != 0;
        // The end of a wobble starts the clock and the next start stops it. Because wobbling
        // begins as true and the first tile is already in order, rests holds one entry fewer than
        // order.
        if (wobbling && !now) restFrom = eng::Time::time();
        if (!wobbling && now) {
            rests.push_back(eng::Time::time() - restFrom);
            order.push_back(screen->idx);
        }
        wobbling = now;
    }
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 5), (std::vector<int>{0, 1, 2, 3, 0}))
        << "after tile 3 comes tile 0 again";
    for (float r : rests) EXPECT_NEAR(r, 1.0f, 1.0f / 30) << "a second's rest between wobbles";
    EXPECT_GE(Plays("wobble"), 5) << "every wobble with its sound";
}

TEST_F(MoreGames, TheWobblePlaysAtTheSourcesOwnVolumeAndTheMenuClickAtTheEffectsVolume) {
    const float authored = screen->audio()->volume;
    Gen::SetSFXVolume(90);
    eng::AudioOut::ClearHistory();
    ASSERT_TRUE(h.StepUntil([&] { return screen->angle != 0; }, 400));
    ASSERT_EQ(eng::AudioOut::history().size(), 1u);
    EXPECT_FLOAT_EQ(eng::AudioOut::history()[0].volume, authored);
    // If the source's own volume happened to be 0.9, the check above could not tell it from the
    // effects volume of 90 per cent.
    EXPECT_NE(authored, 0.9f);

    eng::AudioOut::ClearHistory();
    TapGui(screen->ButtonMenu.gRect.center());
    EXPECT_TRUE(screen->ButtonMenuPressed.enabled);
    ASSERT_EQ(Plays("click"), 1);
    EXPECT_FLOAT_EQ(eng::AudioOut::history().back().volume, 0.9f);
    ASSERT_TRUE(BackOnTheMenu());
}

TEST_F(MoreGames, APressedTileOpensItsPageOnceAndATileWithoutOneOpensNothing) {
    screen->urls = {"https://example.org/drop", "", "http://example.org/forge",
                    "file:///etc/passwd"};
    h.backend().ClearOpenedUrls();
    h.ClearLogs();
    // Each tile is tapped once. Only tiles 0 and 2 may reach the backend, and the single console
    // line belongs to tile 3, so tile 1 has to stay silent as well.
    for (int i = 0; i < 4; ++i) TapGui(screen->Adverts[static_cast<std::size_t>(i)].gRect.center());
    EXPECT_EQ(h.backend().openedUrls(),
              (std::vector<std::string>{"https://example.org/drop", "http://example.org/forge"}));
    ASSERT_EQ(h.console().size(), 1u) << "the file address is refused aloud";
    EXPECT_NE(h.console()[0].find("OpenURL refused"), std::string::npos);
    EXPECT_EQ(eng::Scenes::activeName(), "AdvertScene") << "a tile is no way out";
}

TEST_F(MoreGames, TheBuildsAddressesAreEmptyByDefaultAndTheTilesStillDraw) {
    for (const std::string& url : screen->urls) EXPECT_TRUE(url.empty()) << url;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Drawn("advert-" + std::to_string(i + 1)).size(), 1u);
    h.backend().ClearOpenedUrls();
    TapGui(screen->Adverts[0].gRect.center());
    EXPECT_TRUE(h.backend().openedUrls().empty());
}

}  // namespace
