// Whole games recorded as they are played (by a seeded player that makes real words,
// drags letters about, scrolls, pauses, resizes and turns the screen, with frames of
// any length), then played back by the real program with --replay: the same score,
// words and final grid, or the recording does not prove the game.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "board/Board.h"
#include "board/Dict.h"
#include "board/Score.h"
#include "glue/First.h"
#include "glue/GameRecord.h"
#include "glyphery/build_config.h"
#include "highscores/HighScores.h"
#include "platform/crypto.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/headless/SceneReport.h"
#include "platform/http.h"
#include "platform/recording.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/time.h"
#include "prefs/VaultKeys.h"
#include "prefs/VaultStore.h"
#include "tests/harness/Harness.h"
#include "tests/harness/ScoreServer.h"

namespace {

using State = Board::State;

struct Replayed {
    int rc = -1;
    std::map<std::string, std::string> values;  // rules, score, over, frames, words
    std::vector<std::string> words;             // "TEXT VALUE"
    std::vector<std::string> grid;
};

// Runs the program on a recording file and reads what it printed.
Replayed Replay(const std::string& file) {
    Replayed r;
    const std::string cmd =
        std::string("\"") + GLYPHERY_EXE + "\" --headless --replay \"" + file + "\" 2>/dev/null";
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        const auto sp = s.find(' ');
        if (sp == std::string::npos) continue;
        const std::string key = s.substr(0, sp), value = s.substr(sp + 1);
        if (key == "word")
            r.words.push_back(value);
        else if (key == "grid")
            r.grid.push_back(value);
        else
            r.values[key] = value;
    }
    const int status = pclose(p);
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct Style {
    const char* name;
    bool unevenFrames;  // a desktop's frame times: 1/144 s to 1/30 s, now and then a stall
    bool pauseAndTurn;  // pauses, window resizes and quarter turns between turns
    int turnsToPlay;    // then OK is pressed with nothing placed until the lives run out
    // The game is closed (the process ends) in this turn and continued from the menu:
    // with a letter placed before OK, or while the turn is scored after it.
    int closeAtTurn = -1;
    bool closeAfterOk = false;
    // What a phone's notch and home bar cover: the layouts keep clear of it, so the same
    // touches land elsewhere than on a screen without insets.
    eng::ScreenInsets insets{};
};

class ReplayTest : public ::testing::TestWithParam<Style> {
  protected:
    void Frame() {
        if (GetParam().unevenFrames) {
            // A display's refresh, changed now and then (the window moved to another
            // screen), with the jitter of a real clock and a stall now and then.
            if (rng() % 2000 == 0) refresh = refresh == 60 ? 144 : 60;
            std::normal_distribution<double> jitter(0, 0.0004);
            double seconds = 1.0 / refresh + jitter(rng);
            if (rng() % 500 == 0) seconds = 0.1;  // as the desktop clamps a stall
            h.backend().Step(h.engine(), seconds);
        } else {
            h.Step();
        }
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    Board* FindBoard() {
        eng::GameObject* o = eng::Find("Board");
        return o ? o->GetComponent<Board>() : nullptr;
    }
    bool WaitFor(State s, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (board->state == s || GameRecord::current().over) return board->state == s;
            Frame();
        }
        return board->state == s;
    }

    static eng::Vec2 InFrame(int i, int length) {
        const int leftOfMiddle = length / 2;  // an even word lies half a letter left
        const float x0 = static_cast<float>(64 * (7 - leftOfMiddle) + 32);
        return {x0 + 64.0f * static_cast<float>(i) + 32, 704};
    }
    eng::Vec2 OnCell(int column, int row) const {
        return {64.0f * static_cast<float>(column) + 64,
                64.0f * static_cast<float>(row) + 64 + board->MovingOffset.y};
    }
    void Drag(eng::Vec2 from, eng::Vec2 to) {
        h.Down(0, from.x, from.y);
        Frame();
        const int steps = 1 + static_cast<int>(rng() % 4);
        for (int s = 1; s <= steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            h.Move(0, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
            Frame();
        }
        h.Up(0, to.x, to.y);
        Frame();
    }

    // Where some of the dealt letters, laid before or after a run of locked letters
    // (across, or down the board), make a word of the list with it: which letters of
    // the frame, in order, and their cells.
    struct Plan {
        std::vector<int> letters;
        std::vector<std::pair<int, int>> cells;
    };
    bool Letter(int x, int y) const {
        const Board::LetterStruct* c = board->CellAt(x, y);
        return c && c->Ch != ' ';
    }
    bool FindPlan(Plan& plan) const {
        const std::string dealt = board->NewWord;
        const int n = static_cast<int>(dealt.size());
        // Reading order: across is x up, down is row down.
        const int axes[2][2] = {{1, 0}, {0, -1}};
        for (int k = std::min(n, 4); k >= 1; --k)
            for (const auto& axis : axes)
                for (int y = 0; y < Board::BoardYS; ++y)
                    for (int x = 0; x < Board::BoardXS; ++x) {
                        const Board::LetterStruct* c = board->CellAt(x, y);
                        if (!c || !c->Locked || c->Ch == ' ') continue;
                        const int dx = axis[0], dy = axis[1];
                        if (Letter(x - dx, y - dy)) continue;  // not the run's first letter
                        std::string run;
                        int ex = x, ey = y;
                        while (Letter(ex, ey)) {
                            run += board->CellAt(ex, ey)->Ch;
                            ex += dx;
                            ey += dy;
                        }
                        if (static_cast<int>(run.size()) + k < 3) continue;
                        for (const bool after : {true, false}) {
                            std::vector<std::pair<int, int>> cells;
                            bool free = true;
                            for (int i = 0; i < k && free; ++i) {
                                const int cx = after ? ex + i * dx : x - (k - i) * dx;
                                const int cy = after ? ey + i * dy : y - (k - i) * dy;
                                free = board->CellFree(cx, cy);
                                cells.emplace_back(cx, cy);
                            }
                            const int bx = after ? ex + k * dx : x - (k + 1) * dx;
                            const int by = after ? ey + k * dy : y - (k + 1) * dy;
                            if (!free || Letter(bx, by)) continue;
                            std::vector<int> pick;
                            if (Choose(dealt, k, run, after, pick)) {
                                plan.letters = pick;
                                plan.cells = cells;
                                return true;
                            }
                        }
                    }
        return false;
    }
    // An ordered choice of k of the dealt letters that makes a word with the run.
    static bool Choose(const std::string& dealt, int k, const std::string& run, bool after,
                       std::vector<int>& pick) {
        if (static_cast<int>(pick.size()) == k) {
            std::string mine;
            for (int i : pick) mine += dealt[static_cast<std::size_t>(i)];
            return Dict::FindWord(after ? run + mine : mine + run);
        }
        for (int i = 0; i < static_cast<int>(dealt.size()); ++i) {
            if (std::find(pick.begin(), pick.end(), i) != pick.end()) continue;
            pick.push_back(i);
            if (Choose(dealt, k, run, after, pick)) return true;
            pick.pop_back();
        }
        return false;
    }

    void PlayTurn() {
        const int n = static_cast<int>(board->NewWord.size());
        Plan plan;
        if (FindPlan(plan)) {
            for (std::size_t k = 0; k < plan.letters.size(); ++k)
                Drag(InFrame(plan.letters[k], n),
                     OnCell(plan.cells[k].first, plan.cells[k].second));
        } else {
            // Letters dropped anywhere, some on the board, some not.
            for (int k = 0; k < n; ++k)
                Drag(InFrame(static_cast<int>(rng() % static_cast<unsigned>(n)), n),
                     {static_cast<float>(rng() % 1024), static_cast<float>(rng() % 768)});
        }
        if (rng() % 3 == 0) Drag({960, 400}, {960, static_cast<float>(200 + rng() % 400)});
        Frames(static_cast<int>(rng() % 30));
        h.Tap(824, 704);  // OK
        Frame();
        Frame();
    }

    void PauseResizeAndTurn() {
        h.backend().QueueKey(eng::Key::Escape);
        Frames(20 + static_cast<int>(rng() % 40));
        h.Tap(static_cast<float>(rng() % 1024), static_cast<float>(rng() % 768));
        Frames(3);
        h.backend().SetScreen(1280, 720);
        Frames(10);
        h.Rotate();
        Frames(10);
        h.Tap(100, 900);
        Frames(5);
        h.Rotate();
        Frames(5);
        // Back to the classic screen through a turn, which lays the game out anew.
        h.backend().SetScreen(768, 1024);
        Frames(5);
        h.backend().SetScreen(1024, 768);
        Frames(5);
        h.backend().QueueKey(eng::Key::Escape);
        Frames(30);
    }

    // The process ends as the window's close ends it, starts again on the menu, and
    // Continue takes the game up.
    void CloseAndContinue() {
        h.Restart();
        First::startScene = "MenuScene";
        h.Start();
        ASSERT_TRUE(h.StepUntil([] { return eng::Scenes::activeName() == "MenuScene"; }, 600));
        h.Step(30);
        const eng::GuiButton* cont = nullptr;
        for (const eng::GuiButton& b : eng::Gui::buttons())
            if (b.name == "Continue") cont = &b;
        ASSERT_TRUE(cont) << "no Continue on the menu";
        const eng::Rect r = cont->rect;
        h.Tap(r.x + r.width / 2, static_cast<float>(eng::Screen::height()) - r.y - r.height / 2);
        board = nullptr;
        for (int i = 0; i < 600 && !(board = FindBoard()); ++i) Frame();
        ASSERT_TRUE(board);
    }

    harness::Harness h;
    Board* board = nullptr;
    std::mt19937 rng{20270102};
    int refresh = 60;
};

TEST_P(ReplayTest, APlayedBackGameEndsAsItWasPlayed) {
    const Style& style = GetParam();
    rng.seed(static_cast<unsigned>(std::hash<std::string>{}(style.name)));
    First::startScene = "GameScene";
    h.backend().SetSafeArea(style.insets);
    h.Start();
    for (int i = 0; i < 600 && !(board = FindBoard()); ++i) Frame();
    ASSERT_TRUE(board);

    int turns = 0;
    while (!GameRecord::current().over && turns < 400) {
        if (!WaitFor(State::PLAYERPLACE, 3000)) break;
        if (turns == style.closeAtTurn) {
            const int n = static_cast<int>(board->NewWord.size());
            if (style.closeAfterOk) {
                PlayTurn();
                Frames(40);  // the words flash
            } else {
                Drag(InFrame(0, n), OnCell(1, 6));
                Frames(90);
            }
            ASSERT_NO_FATAL_FAILURE(CloseAndContinue());
            if (!style.closeAfterOk) PlayTurn();
        } else if (turns < style.turnsToPlay) {
            PlayTurn();
            if (style.pauseAndTurn && turns % 2 == 1) PauseResizeAndTurn();
        } else {
            h.Tap(824, 704);
            Frame();
        }
        ++turns;
    }
    for (int i = 0; i < 3000 && !GameRecord::current().over; ++i) Frame();
    const GameRecord::Game& game = GameRecord::current();
    ASSERT_TRUE(game.over) << "the game never ended: state " << static_cast<int>(board->state)
                           << " after " << turns << " turns, paused "
                           << (eng::Time::timeScale() == 0);
    ASSERT_FALSE(game.recording.empty());
    EXPECT_LT(game.recording.size(), 10u * 1024) << "a typical game is under 10 KB";
    if (style.closeAtTurn >= 0) {
        // Continued where it was closed, and marked so in the recording.
        EXPECT_EQ(h.CountMessage("LoadScene GameScene (continue)"), 1);
        eng::RecordingReader reader;
        ASSERT_TRUE(reader.Open(game.recording, {}));
        int marks = 0;
        for (eng::RecordedFrame f; reader.Next(f);) marks += f.resumed ? 1 : 0;
        EXPECT_EQ(marks, 1);
    }
    if (style.turnsToPlay > 3) {
        EXPECT_GT(game.words.size(), 0u) << "the player found no word";
    }

    // GLYPHERY_KEEP_RECORDINGS=DIR keeps them (the decoder's fuzz corpus came so).
    if (const char* keep = std::getenv("GLYPHERY_KEEP_RECORDINGS"))
        eng::Files::WriteAll(std::string(keep) + "/" + style.name + ".glyr", game.recording);
    const std::string file = h.dataDir() + "/game.glyr";
    ASSERT_TRUE(eng::Files::WriteAll(file, game.recording));
    const Replayed r = Replay(file);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.values.at("rules"), std::to_string(GameRecord::kRulesVersion));
    EXPECT_EQ(r.values.at("score"), std::to_string(game.score));
    EXPECT_EQ(r.values.at("over"), "1");
    EXPECT_EQ(r.values.at("frames"), std::to_string(game.frames));
    std::vector<std::string> words;
    for (const auto& w : game.words) words.push_back(w.text + " " + std::to_string(w.value));
    EXPECT_EQ(r.words, words);
    EXPECT_EQ(r.grid, game.grid);

#if GLYPHERY_HAVE_CURL
    // A continued game's score, posted with its recording, is proven by a service that
    // stores only proven scores; the same recording does not prove another score.
    if (style.closeAtTurn < 0) return;
    harness::ScoreServer service({"--verify", "require", "--verifier", GLYPHERY_EXE});
    ASSERT_TRUE(service.ok()) << service.log();
    h.UseRealHttp();
    const auto post = [&](int score) {
        const std::string text = std::to_string(score);
        std::string hash = HighScores::CreateHash("Ada" + text + glyphery::build::kScoreSecret);
        std::transform(hash.begin(), hash.end(), hash.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        eng::HttpRequest req = eng::Http::PostForm(
            service.url() + "/game_images/Glyphery/PHP/postScore.php?",
            eng::Http::Form({{"name", "Ada"},
                             {"score", text},
                             {"hash", hash},
                             {"replay", eng::Crypto::Base64Url(game.recording)}}));
        // The service replays the game before it answers: real seconds, not frames.
        for (int i = 0; i < 6000 && !req.done(); ++i) {
            h.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::to_string(req.status()) + " " + req.text();
    };
    EXPECT_EQ(post(game.score + 10), "422 replay does not reach this score") << service.log();
    EXPECT_EQ(post(game.score), "200 done") << service.log();
#endif
}

// The recordings kept with the tests (the decoder's corpus, the service's real games)
// still play out as they did when they were made. When this fails, the game now plays
// an old recording differently: bump GameRecord::kRulesVersion, and remake them with
//   GLYPHERY_KEEP_RECORDINGS=$PWD/tests/fuzz/corpus/recording build/test/tests/game/replay_tests
// (and the scores below).
TEST(StoredRecordings, StillPlayOutAsTheyWereMade) {
    struct Case {
        const char* file;
        const char* score;
        const char* words;
    };
    for (const Case& c : {Case{"Headless", "2140", "11"}, Case{"UnevenFrames", "1950", "9"},
                          Case{"PausedResizedAndTurned", "1740", "8"}}) {
        SCOPED_TRACE(c.file);
        const Replayed r = Replay(std::string(GLYPHERY_RECORDINGS_DIR) + "/" + c.file + ".glyr");
        ASSERT_EQ(r.rc, 0) << "bump the rules version and remake the recordings";
        EXPECT_EQ(r.values.at("score"), c.score)
            << "bump the rules version and remake the recordings";
        EXPECT_EQ(r.values.at("words"), c.words);
    }
}

// The value the player sees under a caption of the score corner ("SCORE", "BEST"); empty
// while the corner is not shown (a turn being scored shows its panels instead).
std::string ShownUnder(const eng::Engine& engine, const std::string& caption) {
    const std::string report = eng::headless::SceneReport(engine);
    const std::string at = "label \"Caption\" \"" + caption + "\" ";
    std::size_t i = report.find(at);
    if (i == std::string::npos) return {};
    const std::string value = "\nlabel \"Value\" \"";
    i = report.find(value, i);
    if (i == std::string::npos) return "(no value)";
    i += value.size();
    return report.substr(i, report.find('"', i) - i);
}

// Watching a stored game: its recording played at the pace of a display's clock, at
// normal speed, paused and four times as fast, while the watcher taps, drags and presses
// keys all over the screen. It ends as it was played, and it is nobody's game here: no
// new best, no entry in the tables, the high-score screen never comes.
TEST(Watching, AStoredGamePlaysOutAtAnySpeedAndNothingPressedReachesIt) {
    const std::string file = std::string(GLYPHERY_RECORDINGS_DIR) + "/Headless.glyr";
    const Replayed expected = Replay(file);
    ASSERT_EQ(expected.rc, 0);
    std::string error;
    const auto read = eng::Files::ReadAll(file, &error);
    ASSERT_TRUE(read) << error;
    const std::vector<std::uint8_t>& bytes = *read;

    harness::Harness h;
    const int highest = VaultStore::GetInt(vault_key::kHighest, 0);
    eng::RecordingPlayer player;
    ASSERT_EQ(player.Load(bytes, GameRecord::kRulesVersion, &error),
              eng::RecordingPlayer::Verdict::kOk)
        << error;
    const eng::RecordedFrame first = *player.next();
    h.backend().SetScreen(first.width, first.height, first.orientation);
    GameRecord::PlayBack(player.header());
    First::startScene = "GameScene";
    h.Start();
    ASSERT_TRUE(h.StepUntil([] { return eng::Scenes::activeName() == "GameScene"; }, 600));

    std::mt19937 rng(16);
    eng::RecordedFrame last = first;
    auto play = [&](const eng::RecordedFrame& f) {
        last = f;
        h.backend().StepRecorded(h.engine(), f);
    };
    // Someone else's game: no best of the watcher's beside its score (the empty
    // folder's would be the watched score itself).
    int bestSeen = 0;
    auto lookAtTheCorner = [&] {
        const std::string best = ShownUnder(h.engine(), "BEST");
        if (best.empty()) return;
        ++bestSeen;
        EXPECT_EQ(best, BestPanel::kNone);
        EXPECT_EQ(ShownUnder(h.engine(), "SCORE"), std::to_string(Score::Getscore()));
    };
    // A display frame: the watcher's fingers and keys, then what the clock made due.
    int displayed = 0;
    auto display = [&](double seconds) {
        const eng::Vec2 at{static_cast<float>(rng() % 1024), static_cast<float>(rng() % 768)};
        h.backend().QueueTouch(static_cast<int>(rng() % 2), eng::TouchPhase::Began, at);
        h.backend().QueueKey(rng() % 2 ? eng::Key::Escape : eng::Key::Space);
        const int played = player.Advance(seconds, play);
        if (++displayed % 40 == 0) lookAtTheCorner();
        return played;
    };
    struct Phase {
        const char* what;
        double speed;
        bool paused;
        int displayFrames;
        double hz;
        int minPlayed, maxPlayed;  // recorded frames (of 1/60 s) the phase plays
    };
    for (const Phase& p : {Phase{"normal speed", 1, false, 300, 60, 299, 301},
                           Phase{"paused", 1, true, 200, 60, 0, 0},
                           Phase{"four times as fast", 4, false, 300, 60, 1198, 1202},
                           Phase{"normal, on a 144 Hz display", 1, false, 288, 144, 119, 121}}) {
        SCOPED_TRACE(p.what);
        player.SetSpeed(p.speed);
        player.SetPaused(p.paused);
        const std::int64_t before = player.framesPlayed();
        for (int i = 0; i < p.displayFrames; ++i) display(1.0 / p.hz);
        const std::int64_t played = player.framesPlayed() - before;
        EXPECT_GE(played, p.minPlayed);
        EXPECT_LE(played, p.maxPlayed);
        ASSERT_FALSE(player.finished()) << "the recording is longer than the phases";
    }
    player.SetSpeed(4);
    for (int i = 0; i < 100000 && !player.finished(); ++i) display(1.0 / 60);
    ASSERT_TRUE(player.finished());

    const GameRecord::Game& game = GameRecord::current();
    ASSERT_TRUE(game.over);
    EXPECT_EQ(std::to_string(game.score), expected.values.at("score"));
    std::vector<std::string> words;
    for (const auto& w : game.words) words.push_back(w.text + " " + std::to_string(w.value));
    EXPECT_EQ(words, expected.words);
    EXPECT_EQ(game.grid, expected.grid);
    EXPECT_TRUE(game.recording.empty()) << "a game played back records nothing";
    EXPECT_GT(bestSeen, 10);
    EXPECT_EQ(ShownUnder(h.engine(), "SCORE"), expected.values.at("score"));
    EXPECT_EQ(ShownUnder(h.engine(), "BEST"), BestPanel::kNone);

    // After its end the game goes on with no input, as the page leaves it.
    last.input = eng::InputFrame{};
    for (int i = 0; i < 900; ++i) h.backend().StepRecorded(h.engine(), last);
    EXPECT_EQ(eng::Scenes::activeName(), "GameScene");
    EXPECT_EQ(VaultStore::GetInt(vault_key::kCurrentScore, 0), 0);
    EXPECT_EQ(VaultStore::GetInt(vault_key::kHighest, 0), highest);
}

std::string g_ownSave;  // what the board's handler hands back in the test below
std::string OwnSave() {
    return g_ownSave;
}

// A saved game's recording goes on when the game is continued: the frames kept with the
// save, then a resume mark carrying the digest of the save's game part on the frame it
// went on in, written as format 2. A replay takes the game up there only from a save of
// its own with that digest.
TEST(Resuming, ARecordingGoesOnFromItsSaveAndIsTakenUpOnlyFromTheSameSave) {
    harness::Harness h;
    First::startScene = "GameScene";
    h.Start();
    ASSERT_TRUE(h.StepUntil([] { return eng::Find("Board") != nullptr; }, 600));
    h.Step(30);
    const std::vector<std::uint8_t> saved = GameRecord::SaveState();
    ASSERT_FALSE(saved.empty());
    h.Step(10);
    GameRecord::AbandonGame();
    EXPECT_TRUE(GameRecord::SaveState().empty());

    EXPECT_FALSE(GameRecord::ResumeGame(std::vector<std::uint8_t>{1, 2, 3}, "game"));
    EXPECT_TRUE(GameRecord::SaveState().empty()) << "an unreadable save records nothing";
    ASSERT_TRUE(GameRecord::ResumeGame(saved, "game"));
    h.Step(5);
    const std::vector<std::uint8_t> resumed = GameRecord::SaveState();
    eng::RecordingReader r;
    ASSERT_TRUE(r.Open(resumed, {})) << r.error();
    EXPECT_EQ(r.header().formatVersion, eng::RecordingHeader::kFormatWithResumes);
    eng::RecordedFrame f, mark;
    std::int64_t frames = 0, savedFrames = 0, marks = 0;
    while (r.Next(f)) {
        ++frames;
        if (f.resumed) {
            ++marks;
            mark = f;
            savedFrames = frames - 1;
        }
    }
    ASSERT_EQ(marks, 1);
    eng::RecordingReader s;
    ASSERT_TRUE(s.Open(saved, {}));
    std::int64_t inSave = 0;
    while (s.Next(f)) ++inSave;
    EXPECT_EQ(savedFrames, inSave) << "the mark follows the saved frames";
    EXPECT_EQ(frames, inSave + 1 + 5);
    EXPECT_EQ(mark.resumeDigest, GameRecord::ResumeDigest("game"));

    std::string why;
    EXPECT_FALSE(GameRecord::ResumeHere(mark, &why)) << "no handler";
    EXPECT_EQ(why, "the recording goes on from a saved game it did not play");
    GameRecord::SetResumeHandler(&OwnSave);
    g_ownSave = "another game";
    EXPECT_FALSE(GameRecord::ResumeHere(mark, &why));
    g_ownSave = "game";
    EXPECT_TRUE(GameRecord::ResumeHere(mark, &why));
    GameRecord::SetResumeHandler(nullptr);
}

// Recordings the page cannot play are refused before a frame is played, each with its
// own verdict.
TEST(Watching, ARecordingThatCannotBePlayedIsRefusedWithItsReason) {
    std::string error;
    const auto read =
        eng::Files::ReadAll(std::string(GLYPHERY_RECORDINGS_DIR) + "/Headless.glyr", &error);
    ASSERT_TRUE(read) << error;
    const std::vector<std::uint8_t>& good = *read;
    auto otherRules = good;
    otherRules[6] = static_cast<std::uint8_t>(GameRecord::kRulesVersion + 1);
    auto cut = good;
    cut.resize(cut.size() / 2);
    using V = eng::RecordingPlayer::Verdict;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        V verdict;
    };
    for (const Case& c :
         {Case{"a stored game", good, V::kOk},
          Case{"another rules version", otherRules, V::kOtherRules},
          Case{"cut in half", cut, V::kUnreadable},
          Case{"no recording at all", {'<', 'h', 't', 'm', 'l', '>'}, V::kUnreadable},
          Case{"empty", {}, V::kUnreadable}}) {
        SCOPED_TRACE(c.what);
        eng::RecordingPlayer player;
        error.clear();
        EXPECT_EQ(player.Load(c.bytes, GameRecord::kRulesVersion, &error), c.verdict);
        EXPECT_EQ(player.finished(), c.verdict != V::kOk);
        EXPECT_EQ(error.empty(), c.verdict == V::kOk) << error;
        if (c.verdict == V::kOtherRules) {
            EXPECT_NE(error.find("rules version"), std::string::npos);
        }
    }
}

// A new word list deals other words and scores others: it is a change of the rules.
// When this fails, bump GameRecord::kRulesVersion and set the digests beside it to
// these (and remake the kept recordings, as above).
TEST(RulesVersion, TheWordListsAreTheOnesTheRulesWereMadeWith) {
    EXPECT_STREQ(GameRecord::kRulesDictionary, GLYPHERY_DICTIONARY_SHA256);
    EXPECT_STREQ(GameRecord::kRulesExclusions, GLYPHERY_EXCLUSIONS_SHA256);
}

INSTANTIATE_TEST_SUITE_P(Games, ReplayTest,
                         ::testing::Values(Style{"Headless", false, false, 12},
                                           Style{"UnevenFrames", true, false, 12},
                                           Style{"PausedResizedAndTurned", false, true, 8},
                                           Style{"UnevenPausedResizedAndTurned", true, true, 8},
                                           Style{"NothingPlaced", false, false, 0},
                                           Style{"ClosedBeforeOk", false, false, 8, 3, false},
                                           Style{"ClosedWhileScored", true, false, 8, 4, true},
                                           Style{"WithANotch", false, false, 3, -1, false,
                                                 eng::ScreenInsets{44, 30, 0, 20}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
