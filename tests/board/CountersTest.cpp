/*
 * Runs the score, lives, win and bonus counters in scripted scenes and checks both the value an
 * operation gives and the text its label shows. A builder function registered under a scene name
 * creates the objects when the harness starts that scene; a stepped frame then lets them show
 * their starting values, and only after that do the tests call the counters' static functions.
 * Those functions act on whichever holder is registered, so the order in which objects are created
 * and scenes replace each other decides the expected numbers. References to the labels are kept
 * outside the scene, so a test can read the text straight after a call.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "board/BonusPanel.h"
#include "board/Lives.h"
#include "board/Score.h"
#include "board/WinPanel.h"
#include "platform/camera.h"
#include "platform/scene.h"
#include "platform/text.h"
#include "tests/harness/Harness.h"

namespace {

// The win and the bonus panel log this same text, so a scene with a second one of each is expected
// to log it twice.
constexpr char kSingleton[] = "Cannot have two instances of singleton. Self destruction in 3...";

// Returns the label and not its object; callers go back through gameObject() to put the counter on
// the same object as the label it writes to.
eng::TextLabel* MakeLabel(const char* name, eng::Transform* parent = nullptr) {
    return eng::CreateGameObject(name, parent)->AddComponent<eng::TextLabel>();
}

// The game scene's counters as the layout would set them up: the score label under
// the main camera, the other labels anywhere.
struct Layout {
    // Build overwrites these, so after the same scene is loaded again they refer to the newest
    // objects and not to those of the first load.
    eng::Ref<eng::GameObject> camera;
    eng::Ref<eng::TextLabel> scoreLabel, livesLabel, winLabel, bonusLabel;

    void Build() {
        eng::GameObject* cam = eng::CreateGameObject("Main Camera");
        // The score finds its panels through this tag: once a test changes it, the score still
        // counts but the label no longer follows.
        cam->tag = "MainCamera";
        cam->AddComponent<eng::Camera>();
        camera = cam;

        // The score label has to sit below the camera, because a score change is passed only to
        // panels in the camera's subtree.
        scoreLabel = MakeLabel("ScoreDisplay", &cam->transform());
        scoreLabel->gameObject().AddComponent<ScorePanel>()->SpriteDisplay = scoreLabel;

        // The score holder has an object of its own and outlives a scene load, while the win and
        // bonus panels die with their scene.
        eng::CreateGameObject("Score")->AddComponent<Score>();

        livesLabel = MakeLabel("LivesDisplay");
        auto* lives = livesLabel->gameObject().AddComponent<Lives>();
        lives->LivesDisplay = livesLabel;

        winLabel = MakeLabel("WinDisplay");
        winLabel->gameObject().AddComponent<WinPanel>()->SpriteDisplay = winLabel;

        bonusLabel = MakeLabel("BonusDisplay");
        bonusLabel->gameObject().AddComponent<BonusPanel>()->SpriteDisplay = bonusLabel;
    }
};

// Counts objects that carry a Score, so exactly one is expected however many scenes were loaded.
// Destroyed objects can still be in the engine's list and are skipped.
int CountScores(harness::Harness& h) {
    int n = 0;
    for (const auto& o : h.engine().objects())
        if (!o->destroyed() && o->GetComponent<Score>()) ++n;
    return n;
}

class CountersTest : public ::testing::Test {
  protected:
    void StartGame() {
        // The builder fills the fixture's own layout each time it runs, so a later load of
        // "CountersScene" refreshes the references as well.
        eng::Scenes::Register("CountersScene", [this] { layout.Build(); });
        h.StartScene("CountersScene");
        h.Step();
    }

    // Members are destroyed in reverse order, so the references in layout are released before the
    // harness and its engine go.
    harness::Harness h;
    Layout layout;
};

// Lives begin at the maximum of 20 and the other three at 0, and a single frame is enough for each
// label to show that. One counter of each kind must register without the singleton message.
TEST_F(CountersTest, FirstFrameStartsEveryCounter) {
    StartGame();
    EXPECT_TRUE(h.HasMessage("Score Start called"));
    EXPECT_EQ(Score::Getscore(), 0);
    EXPECT_EQ(Lives::LivesGet(), 20);
    EXPECT_EQ(Lives::MaxLives, 20);
    EXPECT_EQ(WinPanel::WinGet(), 0);
    EXPECT_EQ(BonusPanel::BonusGet(), 0);
    EXPECT_EQ(layout.scoreLabel->shownText(), "0");
    EXPECT_EQ(layout.livesLabel->shownText(), "20");
    EXPECT_EQ(layout.winLabel->shownText(), "0");
    EXPECT_EQ(layout.bonusLabel->shownText(), "0");
    EXPECT_FALSE(h.HasMessage(kSingleton));
}

// Adjustments are held between 0 and INT_MAX, while a set stores the number as given, even a
// negative one. All cases run in one started scene, so a case begins with what earlier ones left:
// the last case adds INT_MAX to the 1250 left by the first and must stay at INT_MAX, and adding
// INT_MIN to that gives -1, which becomes 0.
TEST_F(CountersTest, OperationsClampAdjustmentsButNotSets) {
    struct Step {
        std::function<int()> op;  // returns what the operation returns (or the getter)
        int result;
        const char* shown;
    };
    struct Case {
        const char* name;
        // A function and not a pointer, because the table is built before StartGame creates the
        // labels.
        std::function<eng::TextLabel*(Layout&)> label;
        std::vector<Step> steps;
    };
    // Where a step sets a value, the comma operator calls the setter first and then yields the
    // getter's value, so that it fits the same int-returning form as an adjustment.
    const Case cases[] = {
        {"win clamps at 0",
         [](Layout& l) { return l.winLabel.get(); },
         {{[] { return WinPanel::WinAdj(5); }, 5, "5"},
          {[] { return WinPanel::WinAdj(-10); }, 0, "0"},
          {[] { return WinPanel::WinAdj(1250); }, 1250, "1250"}}},
        {"score set is not clamped, the next adjustment is",
         [](Layout& l) { return l.scoreLabel.get(); },
         {{[] { return Score::Setscore(-3), Score::Getscore(); }, -3, "-3"},
          {[] { return Score::ScoreAdj(0); }, 0, "0"},
          {[] { return Score::ScoreAdj(12345); }, 12345, "12345"},
          {[] { return Score::ScoreAdj(-20000); }, 0, "0"}}},
        {"lives clamp and reset to the maximum",
         [](Layout& l) { return l.livesLabel.get(); },
         {{[] { return Lives::LivesAdj(-1); }, 19, "19"},
          {[] { return Lives::LivesAdj(-25); }, 0, "0"},
          {[] { return Lives::LivesSetMaximum(), Lives::LivesGet(); }, 20, "20"}}},
        {"bonus set is not clamped, the next adjustment is",
         [](Layout& l) { return l.bonusLabel.get(); },
         {{[] { return BonusPanel::BonusSet(-7), BonusPanel::BonusGet(); }, -7, "-7"},
          {[] { return BonusPanel::BonusAdj(0); }, 0, "0"},
          {[] { return BonusPanel::BonusAdj(1000); }, 1000, "1000"},
          {[] { return BonusPanel::BonusSet(0), BonusPanel::BonusGet(); }, 0, "0"}}},
        {"a huge adjustment saturates instead of wrapping",
         [](Layout& l) { return l.winLabel.get(); },
         {{[] { return WinPanel::WinAdj(INT_MAX); }, INT_MAX, "2147483647"},
          {[] { return WinPanel::WinAdj(INT_MAX); }, INT_MAX, "2147483647"},
          {[] { return WinPanel::WinAdj(INT_MIN); }, 0, "0"}}},
    };
    StartGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Step& s : c.steps) {
            EXPECT_EQ(s.op(), s.result);
            // No frame is stepped between the operation and this check, so the label has to be
            // updated within the call itself.
            EXPECT_EQ(c.label(layout)->shownText(), s.shown);
        }
    }
}

// The label's version goes up by one for each update it receives, even if the text stays "0". Both
// an adjustment by 0 and one by -5 that is clamped back to 0 must count as an update.
TEST_F(CountersTest, ScoreAdjNotifiesEvenWithoutAChange) {
    StartGame();
    const unsigned before = layout.scoreLabel->version();
    EXPECT_EQ(Score::ScoreAdj(0), 0);
    EXPECT_EQ(layout.scoreLabel->version(), before + 1);
    EXPECT_EQ(Score::ScoreAdj(-5), 0);
    EXPECT_EQ(layout.scoreLabel->version(), before + 2);
}

// The search covers the whole subtree: "Deep" sits two levels below the camera and still follows
// the score, while a panel elsewhere shows only the value it read in its own first frame.
TEST_F(CountersTest, ScoreReachesEveryPanelUnderTheMainCameraOnly) {
    eng::Ref<eng::TextLabel> deep, outside;
    eng::Scenes::Register("CountersScene", [&] {
        layout.Build();
        eng::GameObject* holder = eng::CreateGameObject("Holder", &layout.camera->transform());
        deep = MakeLabel("Deep", &holder->transform());
        deep->gameObject().AddComponent<ScorePanel>()->SpriteDisplay = deep;
        outside = MakeLabel("Outside");
        // A text other than "0" is committed first, so the "0" checked at the end can only come
        // from the panel's first frame.
        outside->text = "layout";
        outside->Commit();
        outside->gameObject().AddComponent<ScorePanel>()->SpriteDisplay = outside;
    });
    h.StartScene("CountersScene");
    h.Step();
    Score::Setscore(40);
    EXPECT_EQ(layout.scoreLabel->shownText(), "40");
    EXPECT_EQ(deep->shownText(), "40");
    // Its first frame showed the score; the change does not reach it.
    EXPECT_EQ(outside->shownText(), "0");
}

// The tag is removed after the first frame has run, so a camera found earlier must not be used.
// The score goes to 30 while the label keeps its "0".
TEST_F(CountersTest, ScoreWithoutAMainCameraStillCounts) {
    StartGame();
    layout.camera->tag = "Untagged";
    EXPECT_EQ(Score::ScoreAdj(30), 30);
    EXPECT_EQ(Score::Getscore(), 30);
    EXPECT_EQ(layout.scoreLabel->shownText(), "0");
}

TEST_F(CountersTest, SecondWinOrBonusPanelLogsAndKeepsItsLayoutText) {
    eng::Ref<eng::TextLabel> win2, bonus2;
    eng::Ref<WinPanel> secondWin;
    eng::Ref<BonusPanel> secondBonus;
    eng::Scenes::Register("CountersScene", [&] {
        layout.Build();
        win2 = MakeLabel("Win2");
        // "W", and "B" below, are texts no counter would write, so they reveal any update that
        // reaches the second panels.
        win2->text = "W";
        win2->Commit();
        secondWin = win2->gameObject().AddComponent<WinPanel>();
        secondWin->SpriteDisplay = win2;
        bonus2 = MakeLabel("Bonus2");
        bonus2->text = "B";
        bonus2->Commit();
        secondBonus = bonus2->gameObject().AddComponent<BonusPanel>();
        secondBonus->SpriteDisplay = bonus2;
    });
    h.StartScene("CountersScene");
    h.Step();

    // One message from the second win panel and one from the second bonus panel.
    EXPECT_EQ(h.CountMessage(kSingleton), 2);
    EXPECT_EQ(win2->shownText(), "W");
    EXPECT_EQ(bonus2->shownText(), "B");
    // Neither is destroyed nor registered; the first ones count.
    h.Step();
    EXPECT_TRUE(secondWin);
    EXPECT_TRUE(secondBonus);
    EXPECT_FALSE(WinPanel::instance == secondWin);
    EXPECT_FALSE(BonusPanel::instance == secondBonus);
    WinPanel::WinAdj(7);
    BonusPanel::BonusAdj(8);
    EXPECT_EQ(layout.winLabel->shownText(), "7");
    EXPECT_EQ(layout.bonusLabel->shownText(), "8");
    EXPECT_EQ(win2->shownText(), "W");
    EXPECT_EQ(bonus2->shownText(), "B");
}

// The old panels have to give up their registration before the new ones ask for it, or the
// singleton message would appear. The 9 won in the old scene must not carry over.
TEST_F(CountersTest, PanelsOfANewSceneRegisterAfterTheOldOnesDied) {
    StartGame();
    WinPanel::WinAdj(9);
    // A second layout keeps the new scene's labels apart from those of the scene that is being
    // left.
    Layout next;
    eng::Scenes::Register("CountersNext", [&] { next.Build(); });
    eng::Scenes::Load("CountersNext");
    h.Step(2);
    EXPECT_FALSE(h.HasMessage(kSingleton));
    EXPECT_EQ(WinPanel::WinGet(), 0);
    EXPECT_EQ(next.winLabel->shownText(), "0");
    EXPECT_EQ(next.bonusLabel->shownText(), "0");
    EXPECT_EQ(next.livesLabel->shownText(), "20");
}

// Lives behave the other way round from the win and bonus panels: the newest holder takes the
// registration without a message. The adjustment gives 20 - 3 = 17 on the second label, and the
// first one keeps its 20.
TEST_F(CountersTest, LaterLivesHolderTakesOver) {
    eng::Ref<eng::TextLabel> second;
    eng::Scenes::Register("CountersScene", [&] {
        layout.Build();
        second = MakeLabel("Lives2");
        second->gameObject().AddComponent<Lives>()->LivesDisplay = second;
    });
    h.StartScene("CountersScene");
    h.Step();
    EXPECT_FALSE(h.HasMessage(kSingleton));
    Lives::LivesAdj(-3);
    EXPECT_EQ(second->shownText(), "17");
    EXPECT_EQ(layout.livesLabel->shownText(), "20");

    // The maximum is what LivesSetMaximum restores.
    Lives::MaxLives = 5;
    Lives::LivesSetMaximum();
    EXPECT_EQ(second->shownText(), "5");
}

// The score of 77 is set before the load and must still be there after it. The start message
// appears just once, so the kept holder is not started again in the new scene.
TEST_F(CountersTest, ScoreHolderSurvivesSceneLoads) {
    // A holder placed in an earlier scene serves the game scene, which has none.
    eng::Scenes::Register("CountersMenu",
                          [] { eng::CreateGameObject("Score")->AddComponent<Score>(); });
    eng::Scenes::Register("CountersNoScore", [] {
        eng::GameObject* cam = eng::CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<eng::Camera>();
    });
    h.StartScene("CountersMenu");
    h.Step();
    Score::Setscore(77);
    eng::Scenes::Load("CountersNoScore");
    h.Step(2);
    ASSERT_NE(Score::Instance(), nullptr);
    EXPECT_EQ(Score::Getscore(), 77);
    EXPECT_EQ(h.CountMessage("Score Start called"), 1);
}

// Each load builds a new Score while the kept one still exists, and the new one wins. The first
// start and three loads give four start messages.
TEST_F(CountersTest, ReloadedGameSceneLeavesOneScoreHolder) {
    StartGame();
    Score* first = Score::Instance();
    for (int load = 0; load < 3; ++load) {
        // A different non-zero score before each load, so the 0 read afterwards can only belong to
        // the new holder.
        Score::Setscore(100 + load);
        eng::Scenes::Load("CountersScene");
        h.Step(3);
        // The newcomer starts from 0 and the kept older holder is gone.
        EXPECT_EQ(Score::Getscore(), 0);
        EXPECT_EQ(CountScores(h), 1);
    }
    // The first holder is gone by now; its pointer is only compared and must not be dereferenced.
    EXPECT_NE(Score::Instance(), first);
    EXPECT_EQ(h.CountMessage("Score Start called"), 4);
    Score::Setscore(5);
    EXPECT_EQ(layout.scoreLabel->shownText(), "5");
}

// A holder's object outlives its scene even when it carries other components. When the game
// scene's Score takes over, the old component is removed, but the object and its label stay.
TEST_F(CountersTest, ReplacedHolderOnASharedObjectLosesOnlyItsScore) {
    eng::Ref<eng::GameObject> shared;
    eng::Scenes::Register("CountersShared", [&] {
        eng::GameObject* o = eng::CreateGameObject("Keeper");
        o->AddComponent<Score>();
        o->AddComponent<eng::TextLabel>();
        shared = o;
    });
    eng::Scenes::Register("CountersScene", [this] { layout.Build(); });
    h.StartScene("CountersShared");
    h.Step();
    eng::Scenes::Load("CountersScene");
    h.Step(3);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->GetComponent<Score>(), nullptr);
    EXPECT_NE(shared->GetComponent<eng::TextLabel>(), nullptr);
    EXPECT_EQ(CountScores(h), 1);
}

// With no holder in the scene each operation yields 0 and logs exactly one line that contains
// "registered". The setters get ", 0" appended so that they fit the same check.
TEST_F(CountersTest, OperationsWithoutAHolderWarnAndDoNothing) {
    eng::Scenes::Register("CountersEmpty", [] {});
    h.StartScene("CountersEmpty");
    h.Step();
    const std::function<int()> ops[] = {
        [] { return Score::ScoreAdj(5); },          [] { return Score::Setscore(5), 0; },
        [] { return Score::Getscore(); },           [] { return Lives::LivesAdj(-1); },
        [] { return Lives::LivesSetMaximum(), 0; }, [] { return Lives::LivesGet(); },
        [] { return WinPanel::WinAdj(3); },         [] { return WinPanel::WinGet(); },
        [] { return BonusPanel::BonusAdj(3); },     [] { return BonusPanel::BonusSet(3), 0; },
        [] { return BonusPanel::BonusGet(); },
    };
    for (const auto& op : ops) {
        // Cleared before each operation, so the count of one line belongs to that operation alone.
        h.ClearLogs();
        EXPECT_EQ(op(), 0);
        ASSERT_EQ(h.console().size(), 1u);
        EXPECT_NE(h.console()[0].find("registered"), std::string::npos);
    }
    EXPECT_EQ(Score::Instance(), nullptr);
    EXPECT_EQ(Lives::Instance(), nullptr);
}

}  // namespace
