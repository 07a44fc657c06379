// The screen against the score service's faults, each scripted on the headless HTTP
// responder: what the first row shows, what the log says, what is stored.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "content/highscores/HighScoresLayout.h"
#include "platform/prefs.h"
#include "tests/highscores/Screen.h"

namespace {

using eng::headless::ScriptedReply;
using Server = HighScores::Server;

constexpr char kFetch[] = "getHighscore.php";
constexpr char kPost[] = "postScore.php?";

struct FetchCase {
    const char* name;
    ScriptedReply reply;
    Server found;
    std::string firstRow;  // the first row's name once the reply is in
    std::string log;       // a line expected in the diagnostic log ("" for none)
    std::string stored0;   // the stored name of global entry 0 afterwards
};

void PrintTo(const FetchCase& c, std::ostream* os) {
    *os << c.name;
}

class FetchTest : public ::testing::Test, public ::testing::WithParamInterface<FetchCase> {
  protected:
    harness::Harness h;
    hstest::Screen s{h};
};

TEST_P(FetchTest, TheReplyDecidesTheGlobalTable) {
    const FetchCase& c = GetParam();
    eng::Prefs::SetInt("0GScore", 77);
    eng::Prefs::SetString("0GScoreName", "LAST VISIT");
    h.http().Answer(kFetch, c.reply);
    ASSERT_NO_FATAL_FAILURE(s.Open(0));
    h.Step(10);
    HighScoresView* v = s.view();
    EXPECT_EQ(v->ServerFound, c.found);
    EXPECT_EQ(s.Row(0).name, c.firstRow);
    if (!c.log.empty()) {
        EXPECT_TRUE(h.HasMessage(c.log)) << ::testing::PrintToString(h.messages());
    }
    EXPECT_EQ(eng::Prefs::GetString("0GScoreName"), c.stored0);
    ASSERT_EQ(h.http().RequestsTo(kFetch).size(), 1u);
    EXPECT_EQ(h.http().RequestsTo(kFetch)[0].body, "limit=100");
}

std::string Many(int n) {
    std::string body;
    for (int i = 0; i < n; ++i)
        body += "N" + std::to_string(i) + "\t" + std::to_string(900 - i) + "\n";
    return body;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, FetchTest,
    ::testing::Values(
        FetchCase{"NoServer", ScriptedReply::Failure("Couldn't connect to server"), Server::MISSING,
                  "Loading, Please Wait...",
                  "There was an error getting the high score: Couldn't connect to server",
                  "LAST VISIT"},
        FetchCase{"TwoEntries", ScriptedReply::Body("A\t500\nB\t400\n"), Server::OURSERVER, "A", "",
                  "A"},
        FetchCase{"CrLfLines", ScriptedReply::Body("A\t500\r\nB\t400\r\n"), Server::OURSERVER, "A",
                  "", "A"},
        FetchCase{"EmptyName", ScriptedReply::Body("\t300\n"), Server::OURSERVER, "Unknown", "",
                  "Unknown"},
        FetchCase{"HundredFifty", ScriptedReply::Body(Many(150)), Server::OURSERVER, "N0", "",
                  "N0"},
        // Any body is read as a list: an error page breaks off, nothing is stored, and
        // the rows show the tables stored on the last visit.
        FetchCase{"HtmlErrorPage",
                  ScriptedReply::Status(500, "<html>\n<h1>Internal Server Error</h1>\n</html>\n"),
                  Server::OURSERVER, "LAST VISIT", "", "LAST VISIT"},
        FetchCase{"NoTabNoLineEnd", ScriptedReply::Body("Service Unavailable"), Server::OURSERVER,
                  "LAST VISIT", "", "LAST VISIT"},
        // An empty table answers 200 with nothing in it: an empty list, not a failure.
        FetchCase{"EmptyTable", ScriptedReply::Body(""), Server::OURSERVER, "- Empty -", "",
                  "- Empty -"},
        // Any other status with an empty body is a failure.
        FetchCase{"NotFoundEmpty", ScriptedReply::Status(404), Server::MISSING,
                  "Loading, Please Wait...",
                  "There was an error getting the high score: 404 Not Found", "LAST VISIT"}),
    [](const auto& info) { return std::string(info.param.name); });

class PostTest : public ::testing::Test {
  protected:
    void EnterScore(const char* name) {
        ASSERT_NO_FATAL_FAILURE(s.Open(1234));
        ASSERT_TRUE(s.WaitKeyboardUp());
        s.Type(name);
        s.TapKey("Key done");
    }
    harness::Harness h;
    hstest::Screen s{h};
};

// The post's form and signature, with and without the second score on the wire.
TEST_F(PostTest, TheFormCarriesTheFieldsInOrderAndTheSignatureOverThem) {
    eng::Scenes::Register("HighScoresTwoScores", [] {
        content::BuildHighScoresScene();
        eng::Find("HighScoresSceneRoot")->GetComponent<HighScoresView>()->Use2Entries = true;
    });
    for (const bool use2 : {false, true}) {
        SCOPED_TRACE(use2);
        h.Restart();
        h.http().ClearRecord();
        h.http().Answer(kFetch, ScriptedReply::Body("A\t5000\n"));
        ASSERT_NO_FATAL_FAILURE(s.Open(1234, 7, use2 ? "HighScoresTwoScores" : "HighScoresScene"));
        ASSERT_TRUE(s.WaitKeyboardUp());
        s.Type("A B");
        s.TapKey("Key done");
        const auto posts = h.http().RequestsTo(kPost);
        ASSERT_EQ(posts.size(), 1u);
        std::string hash = HighScores::CreateHash(std::string("A B1234") + (use2 ? "7" : "") +
                                                  s.view()->secretKey);
        for (char& c : hash) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(posts[0].body,
                  std::string("name=A+B&score=1234") + (use2 ? "&score2=7" : "") + "&hash=" + hash);
    }
}

TEST_F(PostTest, ARefusedPostLogsBothLinesAndFetchesNothingMore) {
    h.http().Answer(kFetch, ScriptedReply::Body("A\t5000\n"));
    h.http().Answer(kPost, ScriptedReply::Body("done\n"));  // not exactly "done"
    ASSERT_NO_FATAL_FAILURE(EnterScore("NO"));
    h.Step(10);
    EXPECT_TRUE(h.HasMessage("There was an error posting the high score: Server Returned: done\n"));
    EXPECT_TRUE(h.HasMessage("There was an error posting the high score: Server Error: "));
    EXPECT_EQ(h.http().RequestsTo(kFetch).size(), 1u);
    // The entry stays in the tables in memory and in storage.
    EXPECT_EQ(s.view()->LScores[0].UserName, "NO");
    EXPECT_EQ(eng::Prefs::GetString("0LScoreName"), "NO");
}

TEST_F(PostTest, AConfirmedPostFetchesAgainAndTheNewEntryShowsHighlighted) {
    h.http().AnswerOnce(kFetch, ScriptedReply::Body("A\t5000\n"));
    h.http().Answer(kFetch, ScriptedReply::Body("A\t5000\nOK\t1234\n").After(3));
    h.http().Answer(kPost, ScriptedReply::Body("done").After(2));
    ASSERT_NO_FATAL_FAILURE(EnterScore("OK"));
    HighScoresView* v = s.view();
    // The post's first step puts the waiting text into the first row.
    EXPECT_EQ(s.Row(0).name, "Loading, Please Wait...");
    ASSERT_TRUE(h.StepUntil([&] { return v->state == HighScores::State::IDLE; }, 120));
    h.Step(5);
    EXPECT_EQ(h.http().RequestsTo(kFetch).size(), 2u);
    EXPECT_EQ(v->GScores[1].UserName, "OK");
    EXPECT_EQ(v->Ghighlightidx, 1);
    EXPECT_EQ(s.Row(1).name, "OK");
    EXPECT_EQ(s.Row(1).sprite, "HighlightHighest");
    EXPECT_EQ(s.Row(0).name, "A");
}

TEST_F(PostTest, AReplyAfterThePlayerLeftIsDroppedWithTheScreen) {
    h.http().Answer(kFetch, ScriptedReply::Body("A\t1\n").After(200));
    ASSERT_NO_FATAL_FAILURE(s.Open(0));
    s.TapButton("MenuButton");
    h.StepSeconds(2);
    ASSERT_EQ(eng::Scenes::activeName(), "MenuScene");
    h.Step(250);
    ASSERT_EQ(h.http().RequestsTo(kFetch).size(), 1u);
    EXPECT_EQ(h.http().RequestsTo(kFetch)[0].fate, eng::headless::RecordedRequest::Fate::Dropped);
    EXPECT_EQ(eng::Prefs::GetString("0GScoreName"), "- Empty -");
}

// Done, then Menu as soon as the table is back: the post still in flight goes with the
// screen; the entry was stored before it was sent.
TEST_F(PostTest, APostStillInFlightWhenThePlayerLeavesGoesWithTheScreen) {
    h.http().Answer(kFetch, ScriptedReply::Body("A\t5000\n"));
    h.http().Answer(kPost, ScriptedReply::Body("done").After(200));
    ASSERT_NO_FATAL_FAILURE(EnterScore("GONE"));
    ASSERT_TRUE(h.StepUntil([&] { return s.view()->state == HighScores::State::IDLE; }, 120));
    s.TapButton("MenuButton");
    ASSERT_TRUE(h.StepUntil([] { return eng::Scenes::activeName() == "MenuScene"; }, 200));
    h.Step(250);
    ASSERT_EQ(h.http().RequestsTo(kPost).size(), 1u);
    EXPECT_EQ(h.http().RequestsTo(kPost)[0].fate, eng::headless::RecordedRequest::Fate::Dropped);
    EXPECT_EQ(h.http().RequestsTo(kFetch).size(), 1u) << "no fetch after the post";
    for (const std::string& m : h.messages())
        EXPECT_EQ(m.find("There was an error posting"), std::string::npos) << m;
    EXPECT_EQ(eng::Prefs::GetString("0LScoreName"), "GONE");
}

}  // namespace
