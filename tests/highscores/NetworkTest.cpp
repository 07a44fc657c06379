// The screen against the score service's faults, each scripted on the headless HTTP
// responder: what the first row shows, what the log says, what is stored.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "content/highscores/HighScoresLayout.h"
#include "glue/ScoreService.h"
#include "highscores/PostQueue.h"
#include "platform/device.h"
#include "platform/files.h"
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

// Only a 2xx reply that reads as a score list is a table; anything else leaves the table
// last confirmed in view, under "Offline", and logs its real cause.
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
    const bool offline = c.found == Server::MISSING;
    EXPECT_EQ(v->StatusLabel->text(), offline ? "Offline" : "");
    // A table the service sent carries its time; a failure keeps the old one's.
    EXPECT_EQ(eng::Prefs::HasKey(HighScores::kGlobalTimeKey), !offline);
    if (offline) {
        EXPECT_EQ(v->StatusDetail->text(), "No table received yet");
    }
    ASSERT_EQ(h.http().RequestsTo(kFetch).size(), 1u);
    EXPECT_EQ(h.http().RequestsTo(kFetch)[0].body, "limit=100");
}

std::string Many(int n) {
    std::string body;
    for (int i = 0; i < n; ++i)
        body += "N" + std::to_string(i) + "\t" + std::to_string(900 - i) + "\n";
    return body;
}

constexpr char kFetchError[] = "There was an error getting the high score: ";

INSTANTIATE_TEST_SUITE_P(
    Replies, FetchTest,
    ::testing::Values(
        FetchCase{"NoServer", ScriptedReply::Failure("Couldn't connect to server"), Server::MISSING,
                  "LAST VISIT", std::string(kFetchError) + "Couldn't connect to server",
                  "LAST VISIT"},
        FetchCase{"TwoEntries", ScriptedReply::Body("A\t500\nB\t400\n"), Server::OURSERVER, "A", "",
                  "A"},
        FetchCase{"CrLfLines", ScriptedReply::Body("A\t500\r\nB\t400\r\n"), Server::OURSERVER, "A",
                  "", "A"},
        FetchCase{"EmptyName", ScriptedReply::Body("\t300\n"), Server::OURSERVER, "Unknown", "",
                  "Unknown"},
        FetchCase{"HundredFifty", ScriptedReply::Body(Many(150)), Server::OURSERVER, "N0", "",
                  "N0"},
        FetchCase{"HtmlErrorPage",
                  ScriptedReply::Status(500, "<html>\n<h1>Internal Server Error</h1>\n</html>\n"),
                  Server::MISSING, "LAST VISIT",
                  std::string(kFetchError) + "500 Internal Server Error: <html>", "LAST VISIT"},
        // Another server's 2xx reply that is no list is not a table either.
        FetchCase{"NoTabNoLineEnd", ScriptedReply::Body("Service Unavailable"), Server::MISSING,
                  "LAST VISIT",
                  std::string(kFetchError) +
                      "status 200: the reply is not a score list: Service Unavailable",
                  "LAST VISIT"},
        FetchCase{"BrokenGroup", ScriptedReply::Body("A\t500\nB\tlots\n"), Server::MISSING,
                  "LAST VISIT",
                  std::string(kFetchError) + "status 200: the reply is not a score list: A\t500",
                  "LAST VISIT"},
        FetchCase{"NotText", ScriptedReply::Body(std::string("A\t500\n\0\x01", 8)), Server::MISSING,
                  "LAST VISIT", std::string(kFetchError) + "status 200: the reply is not text",
                  "LAST VISIT"},
        // An empty table answers 200 with nothing in it: an empty list, not a failure.
        FetchCase{"EmptyTable", ScriptedReply::Body(""), Server::OURSERVER, "- Empty -", "",
                  "- Empty -"},
        FetchCase{"NotFoundEmpty", ScriptedReply::Status(404), Server::MISSING, "LAST VISIT",
                  std::string(kFetchError) + "404 Not Found", "LAST VISIT"},
        FetchCase{"NotFoundPage", ScriptedReply::Status(404, "not found\n"), Server::MISSING,
                  "LAST VISIT", std::string(kFetchError) + "404 Not Found: not found",
                  "LAST VISIT"}),
    [](const auto& info) { return std::string(info.param.name); });

// Offline after an earlier visit: the stored table shows under the time it was sent.
TEST(FetchTime, OfflineShowsWhenTheTableShownWasConfirmed) {
    harness::Harness h;
    hstest::Screen s{h};
    h.http().AnswerOnce(kFetch, ScriptedReply::Body("A\t500\n"));
    ASSERT_NO_FATAL_FAILURE(s.Open(0));
    h.Step(5);
    ASSERT_EQ(s.view()->StatusLabel->text(), "");
    const std::string stamp = eng::Prefs::GetString(HighScores::kGlobalTimeKey);
    ASSERT_FALSE(stamp.empty());
    h.Restart();
    h.http().Answer(kFetch, ScriptedReply::Failure("Couldn't connect to server"));
    ASSERT_NO_FATAL_FAILURE(s.Open(0));
    h.Step(5);
    EXPECT_EQ(s.Row(0).name, "A");
    EXPECT_EQ(s.view()->StatusLabel->text(), "Offline");
    EXPECT_TRUE(s.view()->StatusDetail->text().starts_with("Table of "))
        << s.view()->StatusDetail->text();
    EXPECT_EQ(eng::Prefs::GetString(HighScores::kGlobalTimeKey), stamp);
}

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
    h.http().Answer(kPost, ScriptedReply::Body("done"));
    for (const bool use2 : {false, true}) {
        SCOPED_TRACE(use2);
        h.Restart();
        h.http().ClearRecord();
        h.http().Answer(kFetch, ScriptedReply::Body("A\t5000\n"));
        ASSERT_NO_FATAL_FAILURE(s.Open(1234, 7, use2 ? "HighScoresTwoScores" : "HighScoresScene"));
        ASSERT_TRUE(s.WaitKeyboardUp());
        s.Type("A B");
        s.TapKey("Key done");
        h.Step(2);
        const auto posts = h.http().RequestsTo(kPost);
        ASSERT_EQ(posts.size(), 1u);
        std::string hash = HighScores::CreateHash(std::string("A B1234") + (use2 ? "7" : "") +
                                                  s.view()->secretKey);
        for (char& c : hash) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(posts[0].body,
                  std::string("name=A+B&score=1234") + (use2 ? "&score2=7" : "") + "&hash=" + hash);
    }
}

struct PostCase {
    const char* name;
    ScriptedReply reply;
    bool kept;
    std::string log;
};

void PrintTo(const PostCase& c, std::ostream* os) {
    *os << c.name;
}

class PostReplyTest : public PostTest, public ::testing::WithParamInterface<PostCase> {};

// The service's refusal of a bad post is final; anything else keeps the post to be sent
// again, and the world table shows it as not yet sent, never with a world rank.
TEST_P(PostReplyTest, OnlyARefusalDropsAPostThatWasNotStored) {
    const PostCase& c = GetParam();
    h.http().Answer(kFetch, ScriptedReply::Body("A\t5000\nB\t10\n"));
    h.http().Answer(kPost, c.reply);
    ASSERT_NO_FATAL_FAILURE(EnterScore("NO"));
    HighScoresView* v = s.view();
    ASSERT_TRUE(h.StepUntil([&] { return v->state == HighScores::State::IDLE; }, 120));
    EXPECT_TRUE(h.HasMessage(c.log)) << ::testing::PrintToString(h.messages());
    EXPECT_EQ(PostQueue::Posts().size(), c.kept ? 1u : 0u);
    EXPECT_EQ(h.http().RequestsTo(kFetch).size(), 1u) << "no fetch without a confirmed post";
    EXPECT_EQ(s.Row(0).name, "A");
    if (c.kept) {
        EXPECT_EQ(s.Row(1).rank, "-");
        EXPECT_EQ(s.Row(1).name, "NO (not yet sent)");
        EXPECT_EQ(s.Row(1).sprite, "HighlightHighest");
        EXPECT_EQ(s.Row(2).rank, "2");
        EXPECT_EQ(s.Row(2).name, "B");
        EXPECT_EQ(v->StatusLabel->text(), "Offline");
    } else {
        EXPECT_EQ(s.Row(1).name, "B");
        EXPECT_EQ(v->StatusLabel->text(), "");
    }
    // The world table on file holds only what the service sent.
    EXPECT_EQ(eng::Prefs::GetString("1GScoreName"), "B");
    // The local table has the game either way.
    EXPECT_EQ(v->LScores[0].UserName, "NO");
    EXPECT_EQ(eng::Prefs::GetString("0LScoreName"), "NO");
}

constexpr char kPostError[] = "There was an error posting the high score: ";

INSTANTIATE_TEST_SUITE_P(
    Replies, PostReplyTest,
    ::testing::Values(
        PostCase{"BadHash", ScriptedReply::Status(403, "bad hash"), false,
                 "The score service refused the high score for good: NO 1234: 403 Forbidden: bad "
                 "hash"},
        PostCase{"AboveTheCeiling",
                 ScriptedReply::Status(422, "score above the ceiling", "Unprocessable Entity"),
                 false,
                 "The score service refused the high score for good: NO 1234: 422 Unprocessable "
                 "Entity: score above the ceiling"},
        PostCase{"NoConnection", ScriptedReply::Failure("Couldn't connect to server"), true,
                 std::string(kPostError) + "Couldn't connect to server; kept, next try in 5 s"},
        PostCase{"NotStored", ScriptedReply::Status(503, "not stored, try again"), true,
                 std::string(kPostError) +
                     "503 Service Unavailable: not stored, try again; kept, next try in 5 s"},
        // Not the service's answer (a static server, a portal page): kept.
        PostCase{"NotFound", ScriptedReply::Status(404, "<html>\n"), true,
                 std::string(kPostError) + "404 Not Found: <html>; kept, next try in 5 s"},
        PostCase{"DoneWithLineEnd", ScriptedReply::Body("done\n"), true,
                 std::string(kPostError) + "status 200: done; kept, next try in 5 s"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PostTest, AConfirmedPostFetchesAgainAndTheNewEntryShowsHighlighted) {
    h.http().AnswerOnce(kFetch, ScriptedReply::Body("A\t5000\n"));
    h.http().Answer(kFetch, ScriptedReply::Body("A\t5000\nOK\t1234\n").After(3));
    h.http().Answer(kPost, ScriptedReply::Body("done").After(2));
    ASSERT_NO_FATAL_FAILURE(EnterScore("OK"));
    HighScoresView* v = s.view();
    h.Step();
    // Until the service confirms it, the entry has no world rank.
    EXPECT_EQ(s.Row(1).rank, "-");
    EXPECT_EQ(s.Row(1).name, "OK (not yet sent)");
    EXPECT_EQ(v->GScores[1].UserName, "- Empty -");
    ASSERT_TRUE(h.StepUntil([&] { return v->state == HighScores::State::IDLE; }, 120));
    h.Step(5);
    EXPECT_TRUE(h.HasMessage("High score sent: OK 1234"));
    EXPECT_EQ(h.http().RequestsTo(kFetch).size(), 2u);
    EXPECT_EQ(v->GScores[1].UserName, "OK");
    EXPECT_EQ(v->Ghighlightidx, 1);
    EXPECT_EQ(s.Row(1).rank, "2");
    EXPECT_EQ(s.Row(1).name, "OK");
    EXPECT_EQ(s.Row(1).sprite, "HighlightHighest");
    EXPECT_EQ(s.Row(0).name, "A");
    EXPECT_TRUE(PostQueue::Posts().empty());
    EXPECT_FALSE(eng::Files::Exists(PostQueue::Path()));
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

// Done, then Menu as soon as the table is back: the post still in flight goes on from
// the menu and its confirmation empties the queue.
TEST_F(PostTest, APostStillInFlightWhenThePlayerLeavesIsStillSent) {
    h.http().Answer(kFetch, ScriptedReply::Body("A\t5000\n"));
    h.http().Answer(kPost, ScriptedReply::Body("done").After(200));
    ASSERT_NO_FATAL_FAILURE(EnterScore("GONE"));
    ASSERT_TRUE(h.StepUntil([&] { return s.view()->state == HighScores::State::IDLE; }, 120));
    s.TapButton("MenuButton");
    ASSERT_TRUE(h.StepUntil([] { return eng::Scenes::activeName() == "MenuScene"; }, 200));
    h.Step(250);
    ASSERT_EQ(h.http().RequestsTo(kPost).size(), 1u);
    EXPECT_EQ(h.http().RequestsTo(kPost)[0].fate, eng::headless::RecordedRequest::Fate::Answered);
    EXPECT_TRUE(h.HasMessage("High score sent: GONE 1234"));
    EXPECT_TRUE(PostQueue::Posts().empty());
    EXPECT_EQ(eng::Prefs::GetString("0LScoreName"), "GONE");
}

// A post that fails is sent again, the same bytes each time, one at a time and waiting
// longer after each failure; the queue outlives the process and is sealed on disk.
TEST_F(PostTest, AFailedPostIsSentAgainUnchangedAfterGrowingWaitsAndAcrossARestart) {
    h.http().Answer(kFetch, ScriptedReply::Body("A\t5000\n"));
    h.http().Answer(kPost, ScriptedReply::Failure("Couldn't connect to server"));
    ASSERT_NO_FATAL_FAILURE(EnterScore("KEEP"));
    h.StepSeconds(16);
    auto posts = h.http().RequestsTo(kPost);
    ASSERT_EQ(posts.size(), 3u) << "at once, after 5 s, after 10 s more";
    for (const auto& p : posts) EXPECT_EQ(p.body, posts[0].body);
    const auto file = eng::Files::ReadAll(PostQueue::Path());
    ASSERT_TRUE(file);
    EXPECT_EQ(std::string(file->begin(), file->end()).find("KEEP"), std::string::npos)
        << "sealed, not plain text";

    // Next start: it goes out from the menu, and a confirmation empties the queue.
    const std::string body = posts[0].body;
    h.Restart();
    h.http().ClearRecord();
    h.http().Answer(kPost, ScriptedReply::Body("done"));
    h.Start();
    ASSERT_TRUE(h.StepUntil([] { return eng::Scenes::activeName() == "MenuScene"; }, 200));
    h.Step(3);
    posts = h.http().RequestsTo(kPost);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, body);
    EXPECT_TRUE(PostQueue::Posts().empty());
}

TEST(PostQueueFile, HoldsTwentyDropsTheOldestAndIgnoresAForeignFile) {
    harness::Harness h;
    for (int i = 0; i < 21; ++i)
        PostQueue::Add({"P" + std::to_string(i), i, 0, "form" + std::to_string(i), 0});
    EXPECT_TRUE(h.HasMessage("Unsent scores: more than 20, dropped the oldest: P0 0"));
    PostQueue::ResetForTesting();
    ASSERT_EQ(PostQueue::Posts().size(), 20u);
    EXPECT_EQ(PostQueue::Posts().front().name, "P1");
    EXPECT_EQ(PostQueue::Posts().back().form, "form20");

    // Edited, or carried from another device: ignored with a line, never sent.
    const std::string refused = "Unsent scores ignored: " + PostQueue::Path() +
                                " (its seal does not match (damaged, edited, or from another "
                                "device))";
    const auto good = *eng::Files::ReadAll(PostQueue::Path());
    auto edited = good;
    edited[edited.size() / 2] ^= 0x40;
    ASSERT_TRUE(eng::Files::WriteAll(PostQueue::Path(), edited));
    PostQueue::ResetForTesting();
    EXPECT_TRUE(PostQueue::Posts().empty());
    EXPECT_EQ(h.CountMessage(refused), 1);

    ASSERT_TRUE(eng::Files::WriteAll(PostQueue::Path(), good));
    ::setenv("GLYPHERY_DEVICE_ID", "another-device", 1);
    eng::Device::ResetForTesting();
    PostQueue::ResetForTesting();
    EXPECT_TRUE(PostQueue::Posts().empty());
    EXPECT_EQ(h.CountMessage(refused), 2);
    ::setenv("GLYPHERY_DEVICE_ID", "harness-device", 1);
    eng::Device::ResetForTesting();
}

// A proven row of the world table offers its game to watch: a tap picks it (its score
// carries the mark), Watch opens the watch page at its id. Unproven rows offer nothing,
// rows of one name and score take the service's ids in order, and a second tap lets the
// row go.
TEST(WatchRows, APickedProvenRowOpensItsGameOnTheWatchPage) {
    harness::Harness h;
    hstest::Screen s{h};
    ScoreService::SetWatchPageUrl("https://play.example/glyphery/");
    h.http().Answer(kFetch, ScriptedReply::Body("Ada\t2140\nBob\t900\nAda\t500\nAda\t500\n"));
    h.http().Answer("/replays",
                    ScriptedReply::Body("7\tAda\t2140\nnot a row\n9\tAda\t500\n12\tAda\t500\n"));
    ASSERT_NO_FATAL_FAILURE(s.Open(0));
    HighScoresView* v = s.view();
    v->OnGlobalPressed();
    h.Step(10);
    const std::string mark = HighScoresView::kWatchMark;
    EXPECT_EQ(s.Row(0).score, "00002140" + mark);
    EXPECT_EQ(s.Row(1).score, "00000900");
    EXPECT_EQ(s.Row(2).score, "00000500" + mark);
    EXPECT_EQ(s.Row(3).score, "00000500" + mark);
    EXPECT_FALSE(v->WatchButton->activeSelf());

    struct Step {
        const char* tap;  // a row, or the watch button
        int picked;       // the row picked after it, -1 for none
        const char* opened;
    };
    for (const Step& step :
         {Step{"Row1", -1, ""}, Step{"Row0", 0, ""},
          Step{"WatchButton", 0, "https://play.example/glyphery/?watch=7"}, Step{"Row3", 3, ""},
          Step{"WatchButton", 3, "https://play.example/glyphery/?watch=12"},
          Step{"Row3", -1, ""}}) {
        SCOPED_TRACE(step.tap);
        h.backend().ClearOpenedUrls();
        ASSERT_NO_FATAL_FAILURE(s.TapButton(step.tap));
        h.Step(2);
        EXPECT_EQ(v->watchPicked(), step.picked);
        EXPECT_EQ(v->WatchButton->activeSelf(), step.picked >= 0);
        if (step.picked >= 0) {
            EXPECT_EQ(s.Row(step.picked).sprite, "HighlightPleaseWait");
        }
        const std::vector<std::string> opened =
            *step.opened ? std::vector<std::string>{step.opened} : std::vector<std::string>{};
        EXPECT_EQ(h.backend().openedUrls(), opened);
    }
    // The local table has no games to watch.
    ASSERT_NO_FATAL_FAILURE(s.TapButton("Row0"));
    h.Step(2);
    v->OnLocalPressed();
    EXPECT_EQ(v->watchPicked(), -1);
    EXPECT_FALSE(v->WatchButton->activeSelf());
    ScoreService::SetWatchPageUrl("");
}

// Without a page to watch on (a desktop built without one) the screen asks for no ids;
// a service without the list (the PHP one) leaves every row as it was.
TEST(WatchRows, NoWatchPageOrNoListMeansNoRowToWatch) {
    for (const bool page : {false, true}) {
        SCOPED_TRACE(page ? "a service without the list" : "no watch page");
        harness::Harness h;
        hstest::Screen s{h};
        ScoreService::SetWatchPageUrl(page ? "https://play.example/" : "");
        h.http().Answer(kFetch, ScriptedReply::Body("Ada\t2140\n"));
        h.http().Answer("/replays", ScriptedReply::Status(404, "not found\n"));
        ASSERT_NO_FATAL_FAILURE(s.Open(0));
        s.view()->OnGlobalPressed();
        h.Step(10);
        EXPECT_EQ(h.http().RequestsTo("/replays").size(), page ? 1u : 0u);
        EXPECT_EQ(s.Row(0).score, "00002140");
        ASSERT_NO_FATAL_FAILURE(s.TapButton("Row0"));
        h.Step(2);
        EXPECT_FALSE(s.view()->WatchButton->activeSelf());
        ScoreService::SetWatchPageUrl("");
    }
}

}  // namespace
