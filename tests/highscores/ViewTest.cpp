// The paged view with other row counts, the platform leaderboard path, and names from
// the network as the rows show them.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "content/highscores/HighScoresLayout.h"
#include "platform/font.h"
#include "platform/headless/ScriptedLeaderboard.h"
#include "platform/prefs.h"
#include "tests/highscores/Screen.h"

namespace {

using Server = HighScores::Server;
using State = HighScores::State;
using eng::headless::ScriptedLeaderboard;

// The real layout with some settings changed before the objects' creation steps run.
void RegisterVariant(const char* scene, const std::function<void(HighScoresView&)>& change) {
    eng::Scenes::Register(scene, [change] {
        content::BuildHighScoresScene();
        change(*eng::Find("HighScoresSceneRoot")->GetComponent<HighScoresView>());
    });
}

// Opens the high-score scene in a headless harness and reads back what the rows show. The screen
// driver is built on the harness, so h must stay declared before s.
class ViewTest : public ::testing::Test {
  protected:
    // Gives index i the score 1000 - i, so the table falls strictly with no ties, and a new
    // entry's expected index is 1000 minus its score.
    void Names(HighScoresView& v) {
        for (int i = 0; i < 100; ++i) {
            v.GScores[static_cast<std::size_t>(i)].UserName = "G" + std::to_string(i);
            v.GScores[static_cast<std::size_t>(i)].SetScore(1000 - i);
        }
    }
    // Returns one string per row, with "-" for a hidden one, so the length stays the row count and
    // a comparison also pins which rows are hidden.
    std::vector<std::string> Ranks() {
        std::vector<std::string> out;
        for (int j = 0; j < static_cast<int>(s.view()->RowItems.size()); ++j) {
            const auto row = s.Row(j);
            out.push_back(row.shown ? row.rank : "-");
        }
        return out;
    }
    harness::Harness h;
    hstest::Screen s{h};
};

TEST_F(ViewTest, TwelveRowsFromTheFrameHeight) {
    RegisterVariant("HighScoresTwelve", [](HighScoresView& v) {
        v.AutoCalculateNumRows = true;
        v.RowHeight = 40;
        v.Frame->GetComponent<eng::ui::Widget>()->size.y = 520;
    });
    ASSERT_NO_FATAL_FAILURE(s.Open(0, 0, "HighScoresTwelve"));
    HighScoresView* v = s.view();
    Names(*v);
    ASSERT_EQ(v->NumRows, 12);
    ASSERT_EQ(v->RowItems.size(), 12u);
    EXPECT_EQ(v->RowItems[11]->name, "Row11");
    EXPECT_FLOAT_EQ(v->RowItems[1]->transform().localPosition.y,
                    v->RowTemplate->transform().localPosition.y - 40);
    v->page = 8;
    v->UpdateScores();
    EXPECT_EQ(Ranks(), (std::vector<std::string>{"97", "98", "99", "100", "-", "-", "-", "-", "-",
                                                 "-", "-", "-"}));
    // Page 9 would hold no entry: it is not offered.
    EXPECT_EQ(v->PageCount(), 9);
    v->OnNextPressed();
    EXPECT_EQ(Ranks()[0], "1");
    v->OnPrevPressed();
    EXPECT_EQ(Ranks()[0], "97");
}

TEST_F(ViewTest, EightRowsReachRanksPastEightyOnlyThroughTheNewEntry) {
    RegisterVariant("HighScoresEight", [](HighScoresView& v) { v.NumRows = 8; });
    ASSERT_NO_FATAL_FAILURE(s.Open(0, 0, "HighScoresEight"));
    HighScoresView* v = s.view();
    Names(*v);
    for (int press = 0; press < 9; ++press) v->OnNextPressed();
    EXPECT_EQ(Ranks().front(), "73");
    EXPECT_EQ(Ranks().back(), "80");
    v->OnNextPressed();
    EXPECT_EQ(Ranks().front(), "1");

    Highscores_struct p;
    p.UserName = "EIGHTY6";
    p.SetScore(1000 - 85);
    v->AddHighScore(p);
    EXPECT_EQ(v->Ghighlightidx, 85);
    EXPECT_EQ(v->page, 10);
    v->UpdateScores();
    EXPECT_EQ(Ranks().front(), "81");
    // Not confirmed by the service: no world rank, and the ranks below it go on.
    EXPECT_EQ(s.Row(5).rank, "-");
    EXPECT_EQ(s.Row(6).rank, "86");
    EXPECT_EQ(s.Row(5).name, "EIGHTY6 (not yet sent)");
    EXPECT_EQ(s.Row(5).sprite, "HighlightHighest");
}

TEST_F(ViewTest, AnEntryAtIndex37ShowsOnPageThreeInWhite) {
    ASSERT_NO_FATAL_FAILURE(s.Open(0));
    HighScoresView* v = s.view();
    Names(*v);
    Highscores_struct p;
    p.UserName = "ME";
    p.SetScore(1000 - 37);
    v->AddHighScore(p);
    v->OnGlobalPressed();
    EXPECT_EQ(Ranks().front(), "31");
    EXPECT_EQ(s.Row(7).rank, "-");
    EXPECT_EQ(s.Row(7).name, "ME (not yet sent)");
    EXPECT_EQ(s.Row(7).colour, (eng::Color{1, 1, 1, 1}));
    EXPECT_EQ(s.Row(7).sprite, "HighlightHighest");
    EXPECT_EQ(s.Row(6).sprite, "ScoreBox");
}

TEST_F(ViewTest, NamesFromTheNetworkDrawAsTheyComeAndFitTheirBox) {
    ASSERT_NO_FATAL_FAILURE(s.Open(0));
    HighScoresView* v = s.view();
    const std::string longName = "Bartholomew Featherstonehaugh the Third of Wessex";
    // Two-, three- and four-byte UTF-8 sequences in one name: each has to reach the row unchanged,
    // even where the font may have no glyph for it.
    v->GScores[1].UserName = "Zo\xC3\xAB \xE2\x98\x85 \xF0\x9F\x8E\xAE";  // Zoë ★ 🎮
    v->GScores[2].UserName = longName;
    // 0xFF can never occur in UTF-8, and 0xC3 opens a two-byte sequence that the string ends
    // before completing. Each broken byte turns into its own U+FFFD, which is EF BF BD in UTF-8.
    v->GScores[3].UserName = "bad\xFF\xC3";
    v->UpdateScores();
    EXPECT_EQ(s.Row(1).name, v->GScores[1].UserName);
    const std::string cut = s.Row(2).name;
    EXPECT_LT(cut.size(), longName.size());
    // The ellipsis is the single character U+2026, three bytes long in UTF-8, so the last three
    // bytes are compared and later cut off.
    EXPECT_EQ(cut.substr(cut.size() - 3), "\xE2\x80\xA6") << "ends with an ellipsis";
    // rfind with position 0 can match at the start only, which makes this a prefix test: what
    // stands before the ellipsis is the untouched beginning of the name.
    EXPECT_EQ(longName.rfind(cut.substr(0, cut.size() - 3), 0), 0u);
    const auto font = eng::Font::Default();
    ASSERT_NE(font, nullptr);
    const eng::ui::Label& label = *v->RowItemsItem[2]->NameLabel;
    // The width is measured at the label's own font size and has to fit between the paddings on
    // both sides, not just inside the label's full width.
    EXPECT_LE(font->MeasureText(cut, label.fontSize), label.size.x - 2 * label.padding);
    EXPECT_EQ(s.Row(3).name, "bad\xEF\xBF\xBD\xEF\xBF\xBD") << "broken bytes as replacement marks";
}

// ---- the platform leaderboard ----------------------------------------------------------

class LeaderboardTest : public ViewTest {
  protected:
    void SetUp() override {
        // Registered afresh for each test. A test must install its provider and write its stored
        // rows before it opens this scene, because the view starts its sign-in from there.
        RegisterVariant("HighScoresPlatform",
                        [](HighScoresView& v) { v.DefaultUseServer = Server::GAMECENTRE; });
    }
    // The installed provider is global to the process, so it is taken out again to keep one test's
    // script from reaching the next.
    void TearDown() override { eng::Leaderboards::Install(nullptr); }
    // Hands the provider over to Leaderboards and keeps two ways to reach it: the log, which is
    // shared and so may outlive it, and provider_. Both are taken before the move, which leaves
    // the local pointer empty.
    std::shared_ptr<const ScriptedLeaderboard::Log> Install(ScriptedLeaderboard::Script script) {
        auto provider = std::make_unique<ScriptedLeaderboard>(std::move(script));
        auto log = provider->log();
        provider_ = provider.get();
        eng::Leaderboards::Install(std::move(provider));
        return log;
    }
    // Not owned. It may be used only while the provider from the latest Install call is still
    // installed.
    ScriptedLeaderboard* provider_ = nullptr;
    // Writes a row under the keys the view loads from, with the index in front: row 3 is
    // "3GScoreName" and "3GScore". Call it before the scene opens.
    void Stored(int i, const char* name, int score) {
        eng::Prefs::SetString(std::to_string(i) + "GScoreName", name);
        eng::Prefs::SetInt(std::to_string(i) + "GScore", score);
    }
};

TEST_F(LeaderboardTest, FiveScoresReplaceTheTopOfTheStoredTable) {
    // Stored scores run from 100 down to 93. The platform's five overwrite indexes 0 to 4 by
    // position, so index 5 still holds 100 - 5 = 95.
    for (int i = 0; i < 8; ++i) Stored(i, "stored", 100 - i);
    ScriptedLeaderboard::Script script;
    for (int i = 0; i < 5; ++i) {
        script.scores.push_back({"id" + std::to_string(i), 5000 - i});
        script.profiles.push_back({"id" + std::to_string(i), "P" + std::to_string(i)});
    }
    const auto log = Install(script);
    ASSERT_NO_FATAL_FAILURE(s.Open(0, 0, "HighScoresPlatform"));
    // Sign-in, scores and profiles are answered one after another, so the path needs some frames
    // before the table is final.
    h.Step(5);
    HighScoresView* v = s.view();
    EXPECT_TRUE(h.HasMessage("GameCentre Authenticated"));
    EXPECT_TRUE(h.HasMessage("Server Wanted GAMECENTRE"));
    EXPECT_EQ(v->ServerFound, Server::GAMECENTRE);
    EXPECT_EQ(log->loadedBoards, std::vector<std::string>{"Aric0_N 1 100"});
    // The names are asked for in one request that carries the five ids, not in one request per
    // score.
    ASSERT_EQ(log->profileRequests.size(), 1u);
    EXPECT_EQ(log->profileRequests[0].size(), 5u);
    EXPECT_EQ(v->GScores[4].UserName, "P4");
    EXPECT_EQ(v->GScores[4].Score, 4996);
    EXPECT_EQ(v->GScores[5].UserName, "stored");
    EXPECT_EQ(v->GScores[5].Score, 95);
    EXPECT_EQ(s.Row(0).name, "P0");
    EXPECT_NE(eng::Find("LeaderboardButton"), nullptr) << "the platform's buttons show";
    s.TapButton("LeaderboardButton");
    s.TapButton("AchievementsButton");
    EXPECT_EQ(log->leaderboardShown, 1);
    EXPECT_EQ(log->achievementsShown, 1);
    // Once the platform has signed in, the score service is not contacted at all.
    EXPECT_TRUE(h.http().requests().empty());
}

TEST_F(LeaderboardTest, FewerProfilesThanScoresAndValuesPastThirtyTwoBits) {
    for (int i = 0; i < 4; ++i) Stored(i, "old name", 1);
    ScriptedLeaderboard::Script script;
    // Scores arrive as 64-bit values and the table keeps the low 32 bits: 0x100000005 becomes 5,
    // 0xFFFFFFFF becomes -1, and 0x180000000 leaves 0x80000000, which is INT_MIN.
    script.scores = {{"a", 0x100000005LL}, {"b", 0xFFFFFFFFLL}, {"c", 0x180000000LL}, {"d", 3}};
    script.profiles = {{"a", "Ann"}, {"b", "Bob"}};
    Install(script);
    ASSERT_NO_FATAL_FAILURE(s.Open(0, 0, "HighScoresPlatform"));
    h.Step(5);
    HighScoresView* v = s.view();
    EXPECT_EQ(v->GScores[0].Score, 5);
    EXPECT_EQ(v->GScores[1].Score, -1);
    EXPECT_EQ(v->GScores[2].Score, INT_MIN);
    EXPECT_EQ(v->GScores[3].Score, 3);
    EXPECT_EQ(v->GScores[1].UserName, "Bob");
    // Two profiles came for four scores. Indexes 2 and 3 take the new score but keep the name that
    // was stored there.
    EXPECT_EQ(v->GScores[2].UserName, "old name");
    EXPECT_EQ(v->GScores[3].UserName, "old name");
}

TEST_F(LeaderboardTest, AScoreIsEnteredUnderThePlayersNameWithoutAKeyboard) {
    ScriptedLeaderboard::Script script;
    script.localUserName = "Platform Pat";
    script.scores = {{"x", 9000}};
    script.profiles = {{"x", "Xavier"}};
    for (bool accepted : {true, false}) {
        SCOPED_TRACE(accepted);
        script.reportAccepted = accepted;
        const auto log = Install(script);
        // The second pass needs a clean harness, or the entry saved by the first would still be in
        // the table. Clearing the logs keeps the first pass's console lines from satisfying the
        // second's checks.
        if (!accepted) h.Restart();
        h.ClearLogs();
        ASSERT_NO_FATAL_FAILURE(s.Open(4200, 0, "HighScoresPlatform"));
        h.Step(10);
        HighScoresView* v = s.view();
        // The player's name comes from the platform, so the view goes to IDLE without passing
        // through the keyboard. 4200 is below 9000, which puts the entry at index 1.
        EXPECT_EQ(v->state, State::IDLE);
        EXPECT_EQ(v->GScores[1].UserName, "Platform Pat");
        EXPECT_EQ(v->Ghighlightidx, 1);
        EXPECT_EQ(s.Row(1).sprite, "HighlightHighest");
        ASSERT_EQ(log->reports.size(), 1u);
        EXPECT_EQ(log->reports[0], (std::pair<std::int64_t, std::string>{4200, "Aric0_N"}));
        const auto& c = h.console();
        // std::find compares whole console lines, so the message has to match exactly.
        EXPECT_NE(std::find(c.begin(), c.end(),
                            accepted ? "Reported score successfully" : "Failed to report score"),
                  c.end());
        // This holds for the refused report too: a refusal does not make the view post the score
        // to the service instead.
        EXPECT_TRUE(h.http().RequestsTo("postScore.php?").empty()) << "reported, not posted";
    }
}

TEST_F(LeaderboardTest, ASignInFailureFallsBackToTheServiceAndTheKeyboard) {
    ScriptedLeaderboard::Script script;
    script.signIn = false;
    Install(script);
    ASSERT_NO_FATAL_FAILURE(s.Open(300, 0, "HighScoresPlatform"));
    h.Step(3);
    HighScoresView* v = s.view();
    EXPECT_TRUE(h.HasMessage("GameCentre Failed to authenticate"));
    EXPECT_TRUE(h.HasMessage("Server Wanted OURSERVER"));
    // The failed sign-in changes the wanted server, so the visit goes on as one to the service:
    // one fetch, then the keyboard, since there is no platform name to enter 300 under.
    EXPECT_EQ(v->ServerWanted, Server::OURSERVER);
    EXPECT_EQ(v->state, State::SHOWINGKEYBOARD);
    EXPECT_EQ(h.http().RequestsTo("getHighscore.php").size(), 1u);
    // Nothing hides the rows on this path: they keep the visibility they had.
    EXPECT_TRUE(s.TableShown());
    // The keys are tapped only once the keyboard has come up; the post follows after "done".
    ASSERT_TRUE(s.WaitKeyboardUp());
    s.Type("F");
    s.TapKey("Key done");
    h.Step(3);
    EXPECT_EQ(h.http().RequestsTo("postScore.php?").size(), 1u);
}

// A load that fails: what the handle holds is read all the same, and the entry, the save
// and the redraw still follow; with nothing held, the profiles are asked for no one.
TEST_F(LeaderboardTest, AFailedLoadStillEntersSavesAndRedraws) {
    for (const bool withScores : {false, true}) {
        SCOPED_TRACE(withScores);
        h.Restart();
        // Written after the restart and before the scene opens, so both passes begin from 3000,
        // 2999, 2998.
        for (int i = 0; i < 3; ++i) Stored(i, "stored", 3000 - i);
        ScriptedLeaderboard::Script script;
        script.scoresLoaded = false;
        if (withScores) script.scores = {{"a", 9000}, {"b", 8000}};
        script.profiles = {};
        script.localUserName = "Pat";
        const auto log = Install(script);
        ASSERT_NO_FATAL_FAILURE(s.Open(4200, 0, "HighScoresPlatform"));
        h.Step(5);
        HighScoresView* v = s.view();
        ASSERT_EQ(log->profileRequests.size(), 1u);
        EXPECT_EQ(log->profileRequests[0].size(), withScores ? 2u : 0u);
        EXPECT_EQ(v->GScores[0].Score, withScores ? 9000 : 4200);
        // With scores held, 9000 and 8000 overwrite indexes 0 and 1, and 4200 goes in ahead of
        // 2998 at index 2. With none held, 4200 beats 3000 and takes index 0.
        const int at = withScores ? 2 : 0;
        EXPECT_EQ(v->GScores[static_cast<std::size_t>(at)].UserName, "Pat");
        EXPECT_EQ(v->Ghighlightidx, at);
        EXPECT_EQ(s.Row(at).sprite, "HighlightHighest");
        EXPECT_EQ(eng::Prefs::GetString(std::to_string(at) + "GScoreName"), "Pat");
        EXPECT_EQ(log->reports.size(), 1u);
    }
}

// The leaderboard's range is a hundred; a platform that hands back more fills the table
// and leaves the rest out.
TEST_F(LeaderboardTest, MoreThanAHundredScoresFillTheTable) {
    ScriptedLeaderboard::Script script;
    for (int i = 0; i < 120; ++i) {
        script.scores.push_back({"id" + std::to_string(i), 50000 - i});
        script.profiles.push_back({"id" + std::to_string(i), "P" + std::to_string(i)});
    }
    Install(script);
    ASSERT_NO_FATAL_FAILURE(s.Open(0, 0, "HighScoresPlatform"));
    h.Step(5);
    HighScoresView* v = s.view();
    // NumScores keeps the platform's count of 120, so it can exceed the table's size and must not
    // be used as a bound for GScores.
    EXPECT_EQ(v->NumScores, 120);
    EXPECT_EQ(v->GScores[99].UserName, "P99");
    EXPECT_EQ(v->GScores[99].Score, 50000 - 99);
    EXPECT_EQ(eng::Prefs::GetString("99GScoreName"), "P99");
}

// The platform answers late, after the player went back to the menu, at each step of
// the path: nothing of the visit runs any more, nothing is stored or reported.
TEST_F(LeaderboardTest, RepliesAfterThePlayerLeftChangeNothing) {
    // answered is how many replies arrive before the player leaves: with 0 the visit is waiting
    // for sign-in, with 1 for the scores, with 2 for the profiles.
    for (int answered = 0; answered < 3; ++answered) {
        SCOPED_TRACE(answered);
        h.Restart();
        h.ClearLogs();
        Stored(0, "stored", 10);
        ScriptedLeaderboard::Script script;
        script.held = true;
        script.scores = {{"x", 9000}};
        script.profiles = {{"x", "Xavier"}};
        const auto log = Install(script);
        ASSERT_NO_FATAL_FAILURE(s.Open(4200, 0, "HighScoresPlatform"));
        // Sign-in, then the scores, then the profiles, each answered in turn.
        for (int i = 0; i < answered; ++i) {
            // Release reports how many replies it let go. Exactly one shows that the steps run in
            // sequence; the frames after it let the view take the reply and ask for the next.
            EXPECT_EQ(provider_->Release(), 1);
            h.Step(2);
        }
        s.TapButton("MenuButton");
        ASSERT_TRUE(h.StepUntil([] { return eng::Scenes::activeName() == "MenuScene"; }, 200));
        // The request the visit was waiting on is still with the provider, and its answer now
        // comes with the screen gone.
        EXPECT_EQ(provider_->Release(), 1);
        h.Step(10);
        EXPECT_EQ(eng::Scenes::activeName(), "MenuScene");
        EXPECT_EQ(eng::Prefs::GetString("0GScoreName"), "stored");
        EXPECT_TRUE(log->reports.empty());
        // Profiles are asked for only after the scores have come, so just the last pass has made
        // that request.
        EXPECT_EQ(log->profileRequests.size(), answered >= 2 ? 1u : 0u);
    }
}

TEST_F(LeaderboardTest, TheDesktopHasNoAccountsSoTheFallbackRuns) {
    eng::Leaderboards::Install(nullptr);
    ASSERT_NO_FATAL_FAILURE(s.Open(0, 0, "HighScoresPlatform"));
    h.Step(3);
    EXPECT_TRUE(h.HasMessage("GameCentre Failed to authenticate"));
    EXPECT_EQ(s.view()->state, State::IDLE);
    // The fallback fetch gets no answer from the harness either, so no server counts as found.
    EXPECT_EQ(s.view()->ServerFound, Server::MISSING);
}

}  // namespace
