// Two games in one process, as the test suites run them: a first game with settings of
// its own, then a second that must see nothing of them, each static back to a new
// process's through its owner's reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Dict.h"
#include "board/Lives.h"
#include "glue/First.h"
#include "glue/Gen.h"
#include "glue/ScoreService.h"
#include "glyphery/build_config.h"
#include "platform/time.h"
#include "tests/harness/Harness.h"

namespace {

using harness::Harness;

// The real start-up into the game scene with a word list, a few seconds of play and
// the diagnostic lines it wrote.
std::vector<std::string> PlayAFewSeconds(Harness& h) {
    First::startScene = "GameScene";
    h.Start();
    h.Step(2);
    Dict::LoadText("CAT\nDOG\nTREE\n");
    h.StepSeconds(4);
    return h.out();
}

TEST(TwoGames, TheSecondSeesNothingOfTheFirstsSettings) {
    std::vector<std::string> alone;
    {
        Harness h;
        alone = PlayAFewSeconds(h);
    }
    {
        // Everything a run can set that outlives its scenes.
        Harness h;
        eng::Application::SetQualityLevel(3);
        ScoreService::SetBaseUrl("http://127.0.0.1:9");
        Gen::SetMUSVolume(10);
        Gen::SetSFXVolume(20);
        PlayAFewSeconds(h);
        Lives::MaxLives = 5;
        First::startScene = "OptionsScene";
        h.Tap(512, 384);
        h.Step(30);
    }
    ASSERT_FALSE(alone.empty());
    Harness second;
    EXPECT_EQ(eng::Application::qualityLevel(), 0);
    EXPECT_EQ(ScoreService::BaseUrl(), glyphery::build::kScoreBaseUrl);
    EXPECT_EQ(Lives::MaxLives, Lives::MAXLIVES);
    EXPECT_STREQ(First::startScene, "menuscene");
    EXPECT_EQ(Gen::MUS_Volume, 0);
    EXPECT_EQ(Gen::SFX_Volume, 0);
    EXPECT_EQ(PlayAFewSeconds(second), alone);
}

}  // namespace
