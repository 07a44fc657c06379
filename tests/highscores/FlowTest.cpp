// Whole visits against the real score service of the glyphery_scores fixture, through the
// real start-up and finger events: a game that beats the best leads to the high-score
// screen, the name typed on the keyboard is posted, and the table that comes back shows
// the entry highlighted.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "board/Board.h"
#include "board/Dict.h"
#include "glue/ScoreService.h"
#include "highscores/PostQueue.h"
#include "highscores/PostSender.h"
#include "tests/harness/ScoreServer.h"
#include "tests/highscores/Screen.h"

namespace {

using State = HighScores::State;
using Server = HighScores::Server;

class FlowTest : public ::testing::Test {
  protected:
    // Steps frames until the predicate holds, giving replies from the network real time.
    template <class Pred>
    bool StepUntilReal(Pred pred, double seconds) {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < end) {
            if (pred()) return true;
            h.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }

    // A game that scores ADVENTURES (S after the opening word) and then loses its lives
    // by pressing OK on every deal.
    void PlayAGameThatBeatsTheBest() {
        First::startScene = "GameScene";
        h.Start();
        Board* board = nullptr;
        ASSERT_TRUE(h.StepUntil(
            [&] {
                eng::GameObject* o = eng::Find("Board");
                board = o ? o->GetComponent<Board>() : nullptr;
                return board && board->state == Board::State::STARTNEWGAME;
            },
            200));
        Dict::LoadText("ADVENTURE\nZZ\n");
        h.Step();
        Dict::LoadText("DACES\nADVENTURES\nDANCE\n");
        ASSERT_TRUE(h.StepUntil([&] { return board->state == Board::State::PLAYERPLACE; }, 600));
        const int n = static_cast<int>(board->NewWord.size());
        int s = -1;
        for (int i = 0; i < n; ++i)
            if (board->NewWord[static_cast<std::size_t>(i)] == 'S') s = i;
        ASSERT_GE(s, 0);
        const int leftOfMiddle = n / 2;  // an even word lies half a letter left
        const float x0 = static_cast<float>(64 * (7 - leftOfMiddle) + 32);
        const eng::Vec2 from{x0 + 64.0f * static_cast<float>(s) + 32, 704};
        const eng::Vec2 to{64.0f * 12 + 64, 64.0f * 2 + 64 + board->MovingOffset.y};
        h.Down(0, from.x, from.y);
        h.Step();
        h.Move(0, to.x, to.y);
        h.Step();
        h.Up(0, to.x, to.y);
        h.Step();
        // The game camera shows the reference space one to one on a 1024 x 768 screen.
        const eng::Vec3 ok = eng::Find("ButtonOK")->transform().position();
        while (board->state != Board::State::IDLE) {
            if (board->state == Board::State::PLAYERPLACE) h.Tap(ok.x, ok.y);
            ASSERT_TRUE(h.StepUntil(
                [&] {
                    return board->state == Board::State::PLAYERPLACE ||
                           board->state == Board::State::IDLE;
                },
                1500));
        }
        First::SetKey();
        gameScore = VaultStore::GetInt("CurrentScore", 0);
        ASSERT_GT(gameScore, 0);
        // Five seconds after the game ends, the high-score screen.
        int frames = 0;
        ASSERT_TRUE(h.StepUntil(
            [&] { return eng::Scenes::activeName() == "HighScoresScene" || (++frames, false); },
            400));
        EXPECT_NEAR(frames, 300, 3);
    }

    harness::Harness h;
    hstest::Screen s{h};
    int gameScore = 0;
};

TEST_F(FlowTest, AGameThatBeatsTheBestEndsHighlightedInTheGlobalTable) {
    ASSERT_TRUE(h.UseScoreService()) << "the glyphery_scores fixture is not running";
    ASSERT_NO_FATAL_FAILURE(PlayAGameThatBeatsTheBest());
    HighScoresView* v = s.view();
    ASSERT_NE(v, nullptr);
    // Its first frame runs the start sequence; the slide starts from the pose away.
    h.Step();
    ASSERT_EQ(v->state, State::SHOWINGKEYBOARD);
    EXPECT_TRUE(hstest::Near(s.keyboard()->transform().position(), v->KBDownPosition));
    ASSERT_TRUE(s.WaitKeyboardUp());
    EXPECT_TRUE(hstest::Near(s.keyboard()->transform().position(), v->KBUpPosition));
    EXPECT_FALSE(s.TableShown());

    // A name of this run's own: other cases post to the same service.
    const std::string digits = std::to_string(10000 + std::random_device{}() % 90000);
    const std::string name = "FLOW" + digits;
    s.Type(name);
    EXPECT_EQ(s.NameShown(), name);
    s.TapKey("Key done");

    // The post is confirmed, the table fetched again, and the entry shows on its page.
    auto listed = [&] {
        for (int i = 0; i < HighScores::MAXENTRIES; ++i)
            if (v->GScores[static_cast<std::size_t>(i)].UserName == name) return i;
        return -1;
    };
    // (The entry is in the table in memory at once; the refetch's reply names it too.)
    ASSERT_TRUE(StepUntilReal(
        [&] {
            return v->ServerScoreString.find(name) != std::string::npos && v->state == State::IDLE;
        },
        30))
        << ::testing::PrintToString(h.messages());
    EXPECT_EQ(v->ServerFound, Server::OURSERVER);
    EXPECT_TRUE(s.TableShown());
    const int at = listed();
    EXPECT_EQ(v->GScores[static_cast<std::size_t>(at)].Score, gameScore);
    // Posts of other cases may land between this visit's first fetch and its post.
    EXPECT_NEAR(at, v->Ghighlightidx, 1);
    EXPECT_EQ(v->page, v->Ghighlightidx / v->NumRows);
    const auto row = s.Row(v->Ghighlightidx % v->NumRows);
    EXPECT_EQ(row.sprite, "HighlightHighest");
    EXPECT_EQ(row.rank, std::to_string(v->Ghighlightidx + 1));

    // Local shows this device's table without the globe; Global brings both back.
    s.TapButton("LocalButton");
    EXPECT_FALSE(s.GlobeShown());
    EXPECT_EQ(s.Row(0).name, name);
    EXPECT_EQ(s.Row(0).sprite, "HighlightHighest");
    s.TapButton("GlobalButton");
    EXPECT_TRUE(s.GlobeShown());
    EXPECT_EQ(s.Row(v->Ghighlightidx % v->NumRows).sprite, "HighlightHighest");
}

TEST_F(FlowTest, NoServerOnLoopbackShowsTheStoredTableOffline) {
    h.UseRealHttp();
    ScoreService::SetBaseUrl("http://127.0.0.1:9");  // the discard port: nothing listens
    ASSERT_NO_FATAL_FAILURE(s.Open(0));
    HighScoresView* v = s.view();
    ASSERT_TRUE(StepUntilReal([&] { return v->ServerFound == Server::MISSING; }, 20));
    EXPECT_EQ(s.Row(0).name, "- Empty -");
    EXPECT_EQ(v->StatusLabel->text(), "Offline");
    bool logged = false;
    for (const std::string& m : h.messages())
        logged = logged || m.rfind("There was an error getting the high score: ", 0) == 0;
    EXPECT_TRUE(logged);
}

// The service down when the name is entered: the score is kept, sealed, and offered as
// not yet sent. At the next start the service is up; the first try reached it but its
// reply was lost after the commit, so the service already has the row. The retry on the
// next visit is answered as stored, and the world table holds the score once.
TEST_F(FlowTest, AScoreEnteredWhileTheServiceIsDownReachesItOnceLater) {
    h.UseRealHttp();
    ScoreService::SetBaseUrl("http://127.0.0.1:9");  // the discard port: nothing listens
    ASSERT_NO_FATAL_FAILURE(s.Open(4321));
    ASSERT_TRUE(s.WaitKeyboardUp());
    s.Type("LATER");
    s.TapKey("Key done");
    ASSERT_TRUE(StepUntilReal([] { return PostSender::Unreachable(); }, 20));
    ASSERT_TRUE(h.StepUntil([&] { return s.view()->state == State::IDLE; }, 120));
    EXPECT_EQ(s.Row(0).name, "LATER (not yet sent)");
    EXPECT_EQ(s.Row(0).rank, "-");
    EXPECT_EQ(s.view()->StatusLabel->text(), "Offline");
    ASSERT_EQ(PostQueue::Posts().size(), 1u);
    const std::string form = PostQueue::Posts()[0].form;

    h.Restart();
    harness::ScoreServer server;
    ASSERT_TRUE(server.ok()) << server.log();
    h.UseRealHttp();
    ScoreService::SetBaseUrl(server.url());
    // The lost reply: the same bytes reached the service once already.
    eng::HttpRequest first =
        eng::Http::PostForm(server.url() + "/game_images/Glyphery/PHP/postScore.php?", form);
    ASSERT_TRUE(StepUntilReal([&] { return first.done(); }, 20));
    ASSERT_EQ(first.text(), "done");

    ASSERT_NO_FATAL_FAILURE(s.Open(0));
    HighScoresView* v = s.view();
    ASSERT_TRUE(StepUntilReal(
        [&] { return PostQueue::Posts().empty() && v->GScores[0].UserName == "LATER"; }, 20));
    EXPECT_TRUE(h.HasMessage("High score sent: LATER 4321"));
    EXPECT_EQ(v->GScores[0].Score, 4321);
    EXPECT_EQ(v->GScores[1].UserName, "- Empty -") << "one row, not two";
    EXPECT_EQ(s.Row(0).name, "LATER");
    EXPECT_EQ(s.Row(0).rank, "1");
    EXPECT_EQ(v->StatusLabel->text(), "");
}

}  // namespace
