// A game that survives closing: closed in every state of a turn (the engine torn down
// as the window's close or the process end does), then continued from the menu. The
// continued game must be where the player left it, and never better: the same deal, the
// fuse where it stood, and a turn whose OK was pressed scored as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/Dict.h"
#include "board/Lives.h"
#include "board/Score.h"
#include "board/Spark.h"
#include "glue/First.h"
#include "glue/GameRecord.h"
#include "glue/Gen.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/input.h"
#include "platform/lines.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/time.h"
#include "prefs/SavedGame.h"
#include "prefs/SealedFile.h"
#include "tests/game/PlayFixture.h"

namespace {

using State = Board::State;

constexpr std::string_view kOpening = "ADVENTURE\nZZ\n";
// Two words can be dealt, each shuffled: a deal drawn again would show. DANCE (never
// drawn, on the last line) and ADVENTURES make the words a placement scores.
constexpr std::string_view kDeals = "DACES\nCASED\nADVENTURES\nDANCE\n";

// What a turn looks like to the player and to what comes next.
struct Position {
    std::vector<std::string> grid;
    int score = 0;
    int lives = 0;
    std::string dealt;
    eng::Random::SourceState random{};
    bool operator==(const Position&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Position& p) {
    os << "score " << p.score << " lives " << p.lives << " dealt " << p.dealt << "\n";
    for (const std::string& row : p.grid)
        if (row != std::string(Board::BoardXS, '.')) os << row << "\n";
    return os;
}

class ContinueTest : public game_test::PlayFixture {
  protected:
    Position Now() const {
        return {board->GridRows(), Score::Getscore(), Lives::LivesGet(), board->NewWord,
                eng::Random::GetState()};
    }
    // The data folder's files, by name.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(h.dataDir()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    float FuseLeft() const { return board->Fuse() ? board->Fuse()->TimeLeft() : -1; }

    // D A (N) C E down column 7 through ADVENTURE's N, and S after ADVENTURE.
    void PlaceDanceAndAdventures() {
        ASSERT_NO_FATAL_FAILURE(PlaceDealt('D', 7, 4));
        ASSERT_NO_FATAL_FAILURE(PlaceDealt('A', 7, 3));
        ASSERT_NO_FATAL_FAILURE(PlaceDealt('C', 7, 1));
        ASSERT_NO_FATAL_FAILURE(PlaceDealt('E', 7, 0));
        ASSERT_NO_FATAL_FAILURE(PlaceDealt('S', 12, 2));
    }

    // The process ends (the window closed): the engine goes as it would, and the next
    // start opens the menu.
    void CloseAndOpenMenu() {
        h.Restart();
        First::startScene = "MenuScene";
        h.Start();
        ASSERT_TRUE(h.StepUntil([] { return eng::Scenes::activeName() == "MenuScene"; }, 600));
        h.Step(40);
    }

    std::optional<eng::Rect> MenuButton(std::string_view name) const {
        for (const eng::GuiButton& b : eng::Gui::buttons())
            if (b.name == name) return b.rect;
        return std::nullopt;
    }

    // Continue pressed on the menu; the game scene gets the test's word lists before
    // anything is drawn from them, as the first game did.
    void PressContinue() {
        const auto r = MenuButton("Continue");
        ASSERT_TRUE(r) << "no Continue on the menu";
        const float screenH = static_cast<float>(eng::Screen::height());
        h.Tap(r->x + r->width / 2, screenH - (r->y + r->height / 2));
        ASSERT_TRUE(NewBoardWithin(240));
        Dict::LoadText(kDeals);
    }

    // Plays from the first deal to the given point, the same way in every run.
    enum class Stop { Placing, Paused, Scoring, Dealing };
    void PlayTo(Stop stop) {
        ASSERT_NO_FATAL_FAILURE(StartGame(kOpening, kDeals));
        h.StepSeconds(3);
        if (stop == Stop::Placing || stop == Stop::Paused) {
            ASSERT_NO_FATAL_FAILURE(PlaceDealt(board->NewWord[0], 0, 5));
            ASSERT_NO_FATAL_FAILURE(PlaceDealt(board->NewWord[1], 1, 5));
            h.StepSeconds(7);
            if (stop == Stop::Paused) {
                h.Tap(36, 732);  // the pause button's middle
                h.StepSeconds(2);
                ASSERT_EQ(eng::Time::timeScale(), 0);
            }
            return;
        }
        ASSERT_NO_FATAL_FAILURE(PlaceDanceAndAdventures());
        PressOk();
        ASSERT_TRUE(
            WaitFor(stop == Stop::Scoring ? State::HIGHLIGHTWORDS : State::NEWWORDWAIT, 1200));
    }
};

// What the player would have had by staying: the first turn's placement scored and
// the second deal, in a run that is never closed.
TEST_F(ContinueTest, ClosedWhileScoringOrDealingTheTurnIsScoredAsItWasAndTheDealIsTheSame) {
    Position stayed;
    {
        ASSERT_NO_FATAL_FAILURE(PlayTo(Stop::Dealing));
        ASSERT_TRUE(WaitFor(State::PLAYERPLACE, 1200));
        stayed = Now();
        ASSERT_GT(stayed.score, 0);
    }
    for (const Stop stop : {Stop::Scoring, Stop::Dealing}) {
        SCOPED_TRACE(stop == Stop::Scoring ? "closed while scoring" : "closed while dealing");
        h.Restart();
        ASSERT_NO_FATAL_FAILURE(PlayTo(stop));
        ASSERT_NO_FATAL_FAILURE(CloseAndOpenMenu());
        ASSERT_NO_FATAL_FAILURE(PressContinue());
        // Closed while scoring, the turn's placement is scored again from the turn's
        // start; once the next turn was dealt, it is that deal that comes back.
        if (stop == Stop::Scoring) {
            ASSERT_TRUE(WaitFor(State::HIGHLIGHTWORDS, 1200));
        }
        ASSERT_TRUE(WaitFor(State::PLAYERPLACE, 1200));
        EXPECT_EQ(Now(), stayed);
        EXPECT_TRUE(h.HasMessage(stop == Stop::Scoring
                                     ? "Continued game: turn 1, score 0, lives 20"
                                     : "Continued game: turn 2, score " +
                                           std::to_string(stayed.score) + ", lives 20"));
    }
}

// Closed while placing (or paused): the same deal in the same order, the letters back in
// the frame, the fuse where it stood, the grid, score and lives as the turn found them.
TEST_F(ContinueTest, ClosedWhilePlacingOrPausedTheTurnResumesWithTheFuseWhereItStood) {
    for (const Stop stop : {Stop::Placing, Stop::Paused}) {
        SCOPED_TRACE(stop == Stop::Placing ? "closed while placing" : "closed while paused");
        h.Restart();
        ASSERT_NO_FATAL_FAILURE(PlayTo(stop));
        Position left = Now();
        const float fuse = FuseLeft();
        ASSERT_LT(fuse, 81);
        ASSERT_NO_FATAL_FAILURE(CloseAndOpenMenu());
        EXPECT_TRUE(MenuButton("Play"));
        ASSERT_NO_FATAL_FAILURE(PressContinue());
        // No second reveal: the fuse burns from the first frames, as it stood.
        ASSERT_TRUE(WaitFor(State::PLAYERPLACE, 4));
        EXPECT_EQ(eng::Time::timeScale(), 1) << "a continued game is not paused";
        EXPECT_NEAR(FuseLeft(), fuse, 0.05f);
        // The two letters placed come back to the frame; nothing else moved.
        std::string& row5 = left.grid[Board::BoardYS - 1 - 5];
        row5[0] = row5[1] = '.';
        EXPECT_EQ(Now(), left);
        for (int i = 0; i < static_cast<int>(board->NewWord.size()); ++i)
            EXPECT_EQ(board->PlacedLetters[static_cast<std::size_t>(i)]->X, -1);
        // And it plays on: the fuse burns from there.
        h.StepSeconds(1);
        EXPECT_NEAR(FuseLeft(), fuse - 1, 0.05f);
    }
}

// A game that ends leaves nothing to continue; Play gives up the kept game.
TEST_F(ContinueTest, GameOverEndsTheKeptGameAndPlayDropsIt) {
    ASSERT_NO_FATAL_FAILURE(StartGame(kOpening, kDeals));
    Lives::LivesAdj(1 - Lives::LivesGet());
    PressOk();  // every dealt letter an orphan: the last life goes
    ASSERT_TRUE(WaitFor(State::GAMEOVER, 1200));
    EXPECT_FALSE(eng::Files::Exists(saved_game::Path()));
    ASSERT_NO_FATAL_FAILURE(CloseAndOpenMenu());
    EXPECT_FALSE(MenuButton("Continue"));
    EXPECT_TRUE(MenuButton("Play"));

    // A game left in the middle, then a new one started from the menu.
    First::startScene = "GameScene";
    h.Restart();
    ASSERT_NO_FATAL_FAILURE(StartGame(kOpening, kDeals));
    ASSERT_NO_FATAL_FAILURE(CloseAndOpenMenu());
    const auto play = MenuButton("Play");
    ASSERT_TRUE(play && MenuButton("Continue"));
    const float screenH = static_cast<float>(eng::Screen::height());
    h.Tap(play->x + play->width / 2, screenH - (play->y + play->height / 2));
    h.Step();
    EXPECT_FALSE(eng::Files::Exists(saved_game::Path()));
    ASSERT_TRUE(h.StepUntil([] { return eng::Scenes::activeName() == "GameScene"; }, 240));
    EXPECT_FALSE(h.HasMessage("Continued game")) << "Play starts a new game";
}

// The fuse is written as it burns, so a process killed without warning gives back at
// most a few seconds of it; what is on disk is always a position the game can restore.
TEST_F(ContinueTest, TheKeptFuseFollowsTheBurningFuse) {
    ASSERT_NO_FATAL_FAILURE(StartGame(kOpening, kDeals));
    const auto kept = [] { return saved_game::Read(); };
    ASSERT_TRUE(kept());
    EXPECT_NEAR(kept()->fuseLeft, SavedGame::kFuseSeconds, 0.05f);
    EXPECT_FALSE(kept()->pressedOk);
    h.StepSeconds(12);
    ASSERT_TRUE(kept());
    EXPECT_GE(kept()->fuseLeft, FuseLeft());
    EXPECT_LE(kept()->fuseLeft, FuseLeft() + 5.05f);
    ASSERT_NO_FATAL_FAILURE(PlaceDanceAndAdventures());
    PressOk();
    ASSERT_TRUE(kept() && kept()->pressedOk);
    EXPECT_EQ(kept()->placed.size(), 5u);
    EXPECT_EQ(kept()->dealt, board->NewWord);
}

// A kept game that is damaged, sealed elsewhere, carried from another folder, stale or
// not a position the game can be in is ignored with its line: no Continue, no crash,
// the file and everything else of the player's left as they were, and Play still plays.
TEST_F(ContinueTest, ADamagedForeignOrStaleSaveIsIgnoredWithALine) {
    ASSERT_NO_FATAL_FAILURE(StartGame(kOpening, kDeals));
    ASSERT_NO_FATAL_FAILURE(PlaceDanceAndAdventures());
    PressOk();
    h.Restart();
    const std::string path = saved_game::Path();
    const auto good = eng::Files::ReadAll(path);
    ASSERT_TRUE(good);
    const auto kept = saved_game::Read();
    ASSERT_TRUE(kept);

    const auto resealed = [&](auto change) {
        return [&, change] {
            SavedGame g = *kept;
            change(g);
            saved_game::Write(g);
        };
    };
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::string why;
    };
    const std::string otherFolder = h.dataDir() + "-other";
    const Case cases[] = {
        {"a byte changed",
         [&] {
             auto bytes = *good;
             bytes[bytes.size() / 2] ^= 0x01;
             eng::Files::WriteAll(path, bytes);
         },
         "its seal does not match (damaged, edited, or from another device)"},
        {"cut short",
         [&] {
             eng::Files::WriteAll(path,
                                  std::vector<std::uint8_t>(good->begin(), good->begin() + 40));
         },
         ""},
        {"sealed on another device",
         [&] {
             eng::Files::WriteAll(path, *good);
             ::setenv("GLYPHERY_DEVICE_ID", "another-device", 1);
             eng::Device::ResetForTesting();
         },
         "its seal does not match (damaged, edited, or from another device)"},
        {"another kind of sealed file",
         [&] { SealedFile::Write(path, "glyphery post queue 1", "[]"); },
         "it holds another kind of data"},
        {"carried from another data folder",
         [&] {
             eng::Files::SetDataPath(otherFolder);
             eng::Files::MakeDirectories(otherFolder);
             saved_game::Write(*kept);
             const auto copy = eng::Files::ReadAll(saved_game::Path());
             eng::Files::SetDataPath(h.dataDir());
             eng::Files::WriteAll(path, *copy);
         },
         "saved in another data folder"},
        {"saved under other rules", resealed([](SavedGame& g) { g.rules += 1; }),
         "saved under other rules"},
        {"a placed letter on a locked one", resealed([](SavedGame& g) {
             g.placed[0].x = 3;  // ADVENTURE's A
             g.placed[0].y = 2;
         }),
         "a placed letter lies on another"},
        {"no lives", resealed([](SavedGame& g) { g.lives = 0; }), "no lives left"},
        {"a burnt-out fuse", resealed([](SavedGame& g) { g.fuseLeft = 0; }),
         "the fuse has burnt out"},
        {"letters not dealt", resealed([](SavedGame& g) { g.placed.push_back(g.placed[0]); }),
         "a placed letter that was not dealt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(eng::Files::WriteAll(path, *good));
        c.spoil();
        const auto spoilt = eng::Files::ReadAll(path);
        const std::vector<std::string> files = Files();
        h.ClearLogs();
        ASSERT_NO_FATAL_FAILURE(CloseAndOpenMenu());
        EXPECT_FALSE(MenuButton("Continue"));
        const std::string line = "Saved game ignored: " + path + " (";
        bool logged = false;
        for (const std::string& m : h.messages())
            logged = logged || (m.starts_with(line) && (c.why.empty() || m == line + c.why + ")"));
        EXPECT_TRUE(logged);
        EXPECT_EQ(eng::Files::ReadAll(path), spoilt) << "the file is left as it was";
        EXPECT_EQ(Files(), files) << "nothing else lost";
        ::setenv("GLYPHERY_DEVICE_ID", "harness-device", 1);
        eng::Device::ResetForTesting();
    }
    // Play still starts a game, and gives the spoilt file up.
    const auto play = MenuButton("Play");
    ASSERT_TRUE(play);
    h.Tap(play->x + play->width / 2,
          static_cast<float>(eng::Screen::height()) - (play->y + play->height / 2));
    ASSERT_TRUE(h.StepUntil([] { return eng::Scenes::activeName() == "GameScene"; }, 240));
    EXPECT_FALSE(h.HasMessage("Continued game"));
}

// A kept game as the board writes it at the start of a turn.
SavedGame AKeptGame() {
    SavedGame g;
    g.rules = GameRecord::kRulesVersion;
    g.turn = 1;
    g.grid.assign(Board::BoardYS, std::string(Board::BoardXS, '.'));
    g.grid[Board::BoardYS - 1 - 2].replace(3, 9, "ADVENTURE");
    g.squares = {{0, 0, "X2"}, {7, 14, "X3"}};
    g.score = 0;
    g.lives = 20;
    g.dealt = "ECDSA";
    g.random = {1, 2, 3, 4};
    g.fuseLeft = 60;
    return g;
}

struct MenuShape {
    const char* name;
    int width, height;
    bool phone;
};

class ContinueOnTheMenu : public ::testing::TestWithParam<MenuShape> {
  protected:
    ContinueOnTheMenu() : h(GetParam().width, GetParam().height) {}
    std::optional<eng::Rect> Button(std::string_view name) const {
        for (const eng::GuiButton& b : eng::Gui::buttons())
            if (b.name == name) return b.rect;
        return std::nullopt;
    }
    harness::Harness h;
};

// Continue stands right above Play, inside the screen and a thumb wide and high on a
// phone; the keyboard starts on it, moves from it to Play and back, and Enter presses it.
TEST_P(ContinueOnTheMenu, StandsAbovePlayTakesAThumbAndTheKeyboardReachesIt) {
    saved_game::Write(AKeptGame());
    h.Start();
    ASSERT_TRUE(h.StepUntil([] { return eng::Scenes::activeName() == "MenuScene"; }, 600));
    h.Step(3);
    const auto cont = Button("Continue"), play = Button("Play");
    ASSERT_TRUE(cont && play);
    EXPECT_LE(cont->yMax(), play->y + 0.5f);
    EXPECT_NEAR(cont->x, play->x, 0.5f);
    EXPECT_GE(cont->x, 0);
    EXPECT_GE(cont->y, 0);
    EXPECT_LE(cont->xMax(), static_cast<float>(GetParam().width));
    EXPECT_LE(cont->yMax(), static_cast<float>(GetParam().height));
    if (GetParam().phone) {
        EXPECT_GE(cont->width, 44);
        EXPECT_GE(cont->height, 44);
    }
    // The highlight frame (scene units, y up) around a button (screen pixels, y down).
    const auto framed = [&](const eng::Rect& r) {
        eng::GameObject* o = eng::Find("HighlightFrame");
        const auto* line = o ? o->GetComponent<eng::Line>() : nullptr;
        if (!line || line->points.size() != 5) return false;
        const float k = Gen::RatioX;
        const eng::Vec3 top = line->points[0];
        return std::abs(top.x * k - r.x) < 1 &&
               std::abs((Gen::RefH - top.y) * Gen::RatioY - r.y) < 1;
    };
    EXPECT_TRUE(framed(*cont));
    h.backend().QueueKey(eng::Key::Down);
    h.Step(2);
    EXPECT_TRUE(framed(*play));
    EXPECT_FALSE(framed(*cont));
    h.backend().QueueKey(eng::Key::Up);
    h.Step(2);
    EXPECT_TRUE(framed(*cont));
    h.backend().QueueKey(eng::Key::Enter);
    ASSERT_TRUE(h.StepUntil([] { return eng::Scenes::activeName() == "GameScene"; }, 120));
    ASSERT_TRUE(
        h.StepUntil([&] { return h.HasMessage("Continued game: turn 1, score 0, lives 20"); }, 60));
}

INSTANTIATE_TEST_SUITE_P(Shapes, ContinueOnTheMenu,
                         ::testing::Values(MenuShape{"classic", 1024, 768, false},
                                           MenuShape{"phone_upright", 390, 844, true},
                                           MenuShape{"phone_sideways", 844, 390, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
