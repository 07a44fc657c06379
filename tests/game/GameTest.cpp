// Whole games on the headless backend, played through finger events as a player would:
// the real start-up loads the game scene, and small word lists of our own make the
// opening word and the deals known.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "board/Board.h"
#include "board/Dict.h"
#include "board/Letter.h"
#include "board/Spark.h"
#include "glue/First.h"
#include "glue/Gen.h"
#include "glue/Vibration.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/lines.h"
#include "platform/material.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/sprites.h"
#include "platform/text.h"
#include "platform/time.h"
#include "prefs/VaultStore.h"
#include "tests/game/PlayFixture.h"
#include "tests/harness/Harness.h"

namespace {

using State = Board::State;

// The only odd word of 5 to 13 letters: the opening word, on columns 3..11 of row 2.
constexpr std::string_view kOpeningList = "ADVENTURE\nZZ\n";
// The only word that can be dealt is DACES. ADVENTURES is even, and DANCE sits on the
// last line, which is never drawn.
constexpr std::string_view kDealList = "DACES\nADVENTURES\nDANCE\n";

constexpr eng::Color kGreen{0, 1, 0, 1};
constexpr eng::Color kWhite{1, 1, 1, 1};
constexpr eng::Color kRed{1, 0, 0, 1};
constexpr eng::Color kPlaced{1, 0.85f, 0.62f, 1};

// Counts the plays of a clip since the start of the audio history or the last ClearHistory, so a
// test that wants the sounds of one action clears the history just before it.
int Count(std::string_view clip) {
    const auto& h = eng::AudioOut::history();
    return static_cast<int>(
        std::count_if(h.begin(), h.end(), [&](const auto& r) { return r.clip == clip; }));
}

// Reads the text of the "Value" child of a panel. A missing piece comes back as a marker in angle
// brackets instead of a crash, so a failed comparison says which step of the lookup was empty.
std::string Label(std::string_view panel) {
    eng::GameObject* o = eng::Find(panel);
    if (!o) return "<no " + std::string(panel) + ">";
    eng::Transform* value = o->transform().Find("Value");
    if (!value) return "<no value>";
    auto* label = value->gameObject().GetComponent<eng::TextLabel>();
    return label ? label->shownText() : "<no label>";
}

// Unlike the panels read by Label, the lives text sits on the found object itself, with no "Value"
// child in between.
std::string LivesLabel() {
    eng::GameObject* o = eng::Find("LivesValue");
    auto* label = o ? o->GetComponent<eng::TextLabel>() : nullptr;
    return label ? label->shownText() : "<no lives>";
}

// The marker text doubles as an expected value: the fuse test compares with it to prove that the
// countdown object is gone after the blast.
std::string CountDown() {
    eng::GameObject* o = eng::Find("CountDown");
    auto* label = o ? o->GetComponent<eng::TextLabel>() : nullptr;
    return label ? label->shownText() : "<no countdown>";
}

// A missing object, a missing line and an inactive line all read as hidden, so a false result does
// not tell them apart.
bool FrameShown() {
    eng::GameObject* o = eng::Find("WordFrame");
    auto* line = o ? o->GetComponent<eng::Line>() : nullptr;
    return line && line->active();
}

class GameTest : public game_test::PlayFixture {
  protected:
    void StartGame(std::string_view openingList = kOpeningList,
                   std::string_view dealList = kDealList) {
        PlayFixture::StartGame(openingList, dealList);
    }

    // D A (N) C E down column 7, over the X2 square at (7, 0), and S after ADVENTURE.
    void PlaceDanceAndAdventures() {
        // Rows count upwards on the screen, so a word read downwards runs from row 4 to row 0. The
        // N comes from ADVENTURE, which starts at column 3 and so has its fifth letter at (7, 2);
        // its last letter is at column 11, leaving column 12 for the S.
        ASSERT_NO_FATAL_FAILURE(PlaceDealt('D', 7, 4));
        ASSERT_NO_FATAL_FAILURE(PlaceDealt('A', 7, 3));
        ASSERT_NO_FATAL_FAILURE(PlaceDealt('C', 7, 1));
        ASSERT_NO_FATAL_FAILURE(PlaceDealt('E', 7, 0));
        ASSERT_NO_FATAL_FAILURE(PlaceDealt('S', 12, 2));
    }
};

TEST_F(GameTest, OpeningWordAndDealComeFromTheLists) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(Cell(3 + c, 2).Ch, "ADVENTURE"[c]);
        EXPECT_TRUE(Cell(3 + c, 2).Locked);
    }
    // The order of the dealt letters is not assumed, apart from the S at the end, so the rest is
    // compared after sorting.
    EXPECT_EQ(board->NewWord.size(), 5u);
    EXPECT_EQ(board->NewWord.back(), 'S');
    std::string sorted = board->NewWord;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "ACDES");
    EXPECT_TRUE(FrameShown());
    EXPECT_EQ(LivesLabel(), "20");
    EXPECT_EQ(Label("ScoreDisplay"), "0");
}

TEST_F(GameTest, DownAndAcrossWordsThroughLockedLettersScoreLockAndFlash) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(PlaceDanceAndAdventures());
    EXPECT_EQ(board->ToPlaceCount, 0);
    EXPECT_FALSE(FrameShown());

    // This tile lives on through the scoring because its letter becomes part of a word, so plain
    // pointers to it and its sprite can be kept. The orphan tests need Ref instead.
    eng::GameObject* d = Cell(7, 4).Tile.get();
    ASSERT_NE(d, nullptr);
    auto* dSprite = d->GetComponent<eng::Sprite>();
    EXPECT_EQ(dSprite->color, kPlaced);

    PressOk();
    // The down word is listed before the across word. Both run through letters that were already
    // locked, and those letters count in the words found.
    ASSERT_EQ(board->PlacedWordCount, 2);
    EXPECT_EQ(board->PlacedWords[0].Word, "DANCE");
    EXPECT_EQ(board->PlacedWords[0].Value, 190);
    EXPECT_EQ(board->PlacedWords[1].Word, "ADVENTURES");
    EXPECT_EQ(board->PlacedWords[1].Value, 430);
    for (const auto& [c, r] : {std::pair{7, 4}, {7, 3}, {7, 1}, {7, 0}, {12, 2}})
        EXPECT_TRUE(Cell(c, r).Locked);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(board->PlacedLetters[static_cast<std::size_t>(i)]->Locked);

    // D flashes twelve times with its word, green first, and ends white.
    ASSERT_TRUE(WaitFor(State::HIGHLIGHTWORDS, 300));
    // Only changes of colour are recorded, so the length of a flash in frames does not matter. The
    // starting tint plus twelve alternating colours make 13 entries, with green at odd indices and
    // white at even ones, ending with white at index 12.
    std::vector<eng::Color> flashes;
    bool labelSeen = false;
    while (board->state == State::HIGHLIGHTWORDS) {
        if (flashes.empty() || !(flashes.back() == dSprite->color))
            flashes.push_back(dSprite->color);
        // The label may come and go while the words flash, so one sighting is remembered instead
        // of checking at the end.
        labelSeen = labelSeen || eng::Find("MultiplierX2") != nullptr;
        h.Step();
    }
    ASSERT_EQ(flashes.size(), 13u);
    EXPECT_EQ(flashes[0], kPlaced);
    for (std::size_t k = 1; k < flashes.size(); ++k)
        EXPECT_EQ(flashes[k], k % 2 ? kGreen : kWhite) << k;
    EXPECT_EQ(dSprite->color, kWhite);
    EXPECT_TRUE(labelSeen) << "the X2 under E shows its label";
    // A word may play any of the three clips, so the sum is checked: two words, two sounds.
    EXPECT_EQ(Count("win1") + Count("win2") + Count("win3"), 2);

    // Words 190 + 430 in the win; X2 on DANCE (190) and the full-word 1000 in the bonus.
    EXPECT_EQ(Label("WinDisplay"), "620");
    EXPECT_EQ(Label("BonusDisplay"), "1190");
    EXPECT_FALSE(board->gotorphens);

    // The money moves in two stages. First the bonus is emptied into the win, 620 + 1190 = 1810,
    // and this state begins; then the win is emptied into the score, which is done by the time
    // NEWWORD returns. The two transfers account for the two scoredone sounds.
    ASSERT_TRUE(WaitFor(State::TRANSFERWIN, 600));
    EXPECT_EQ(Label("BonusDisplay"), "0");
    EXPECT_EQ(Label("WinDisplay"), "1810");
    ASSERT_TRUE(WaitFor(State::NEWWORD, 900));
    EXPECT_EQ(Label("ScoreDisplay"), "1810");
    EXPECT_EQ(Label("WinDisplay"), "0");
    EXPECT_EQ(LivesLabel(), "20");
    EXPECT_GT(Count("txfer"), 0);
    EXPECT_EQ(Count("scoredone"), 2);

    // The scored letters stay locked into the next turn.
    ASSERT_TRUE(WaitFor(State::PLAYERPLACE, 600));
    EXPECT_EQ(Cell(7, 0).Ch, 'E');
    EXPECT_TRUE(Cell(7, 0).Locked);
}

TEST_F(GameTest, OrphansFlashRedBreakAndCostLives) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    // One letter on the grid far from every word; the other four stay in the frame.
    ASSERT_NO_FATAL_FAILURE(PlaceDealt('D', 1, 8));
    // A Ref turns false once its object is destroyed, so it can be tested after the tile has
    // broken, where a raw pointer would dangle.
    eng::Ref<eng::GameObject> gridTile = Cell(1, 8).Tile;
    // Orphans are shown from the highest index down, so the last dealt tile is the first to flash
    // and break.
    const int last = static_cast<int>(board->NewWord.size()) - 1;
    eng::Ref<eng::GameObject> lastTile = board->PlacedLetters[static_cast<std::size_t>(last)]->Tile;
    auto* lastSprite = lastTile->GetComponent<eng::Sprite>();
    eng::AudioOut::ClearHistory();

    PressOk();
    ASSERT_TRUE(WaitFor(State::HIGHLIGHTWORDS, 300));
    EXPECT_EQ(board->PlacedWordCount, 0);
    // Marking an orphan and breaking it are separate steps: after this frame the flag is set, but
    // the cell keeps its letter until its own tile has had its turn.
    h.Step();  // no words: the orphans are marked in the same frame
    EXPECT_TRUE(board->gotorphens);
    EXPECT_EQ(Cell(1, 8).Ch, 'D') << "kept until its tile breaks";
    EXPECT_EQ(Label("BonusDisplay"), "0") << "no full-word bonus with orphans";

    ASSERT_TRUE(WaitFor(State::HIGHLIGHTORPHENS, 600));
    EXPECT_EQ(board->PlacedWordIdx, last);
    // White in the frame, then red, white, red; the fourth change (white) comes in the
    // frame the tile breaks.
    std::vector<eng::Color> flashes{lastSprite->color};
    bool heart = false;
    // The tile has to be tested before its sprite is read, because the sprite goes with it. For
    // that reason the final white never reaches the list, which ends with four colours.
    for (;;) {
        h.Step();
        heart = heart || eng::Find("HeartBreak") != nullptr;
        if (!lastTile) break;
        if (!(flashes.back() == lastSprite->color)) flashes.push_back(lastSprite->color);
        ASSERT_LT(flashes.size(), 10u);
    }
    ASSERT_EQ(flashes.size(), 4u);
    EXPECT_EQ(flashes[0], kWhite);
    EXPECT_EQ(flashes[1], kRed);
    EXPECT_EQ(flashes[2], kWhite);
    EXPECT_EQ(flashes[3], kRed);
    EXPECT_TRUE(heart);
    // Lives are taken one by one as the tiles break: 19 after the first, and 15 after all five,
    // the placed D included.
    EXPECT_EQ(LivesLabel(), "19");

    ASSERT_TRUE(WaitFor(State::NEWWORD, 600));
    EXPECT_FALSE(gridTile) << "the grid orphan's tile is destroyed";
    EXPECT_FALSE(Cell(1, 8).Tile);
    EXPECT_EQ(Cell(1, 8).Ch, ' ') << "free again";
    EXPECT_EQ(LivesLabel(), "15");
    EXPECT_EQ(Count("lose"), 5);
    EXPECT_EQ(Label("ScoreDisplay"), "0");
}

// Nothing is placed, so the five dealt letters are all orphans and each press of OK costs five
// lives: 15, 10, 5, 0.
TEST_F(GameTest, PressingOkAtOnceEveryTurnEndsTheGameByLives) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    int turns = 0;
    while (board->state == State::PLAYERPLACE) {
        ++turns;
        PressOk();
        ASSERT_TRUE(h.StepUntil(
            [&] { return board->state == State::PLAYERPLACE || board->state == State::GAMEOVER; },
            1200));
    }
    EXPECT_EQ(turns, 4) << "20 lives, 5 orphans a turn";
    EXPECT_EQ(LivesLabel(), "0");
    ASSERT_EQ(board->state, State::GAMEOVER);
    EXPECT_NE(eng::Find("GameOver"), nullptr);
    EXPECT_EQ(Count("bang"), 1);
    // Reaching GAMEOVER does not send the message yet. It goes out with the change to
    // SLIDEONCONTROLS, so checking at 3.9 seconds and again within the next 30 frames pins the
    // wait from both sides.
    EXPECT_FALSE(h.HasMessage("GAMEOVER"));

    h.StepSeconds(3.9);
    EXPECT_FALSE(h.HasMessage("GAMEOVER")) << "four seconds' wait";
    ASSERT_TRUE(WaitFor(State::SLIDEONCONTROLS, 30));
    EXPECT_TRUE(h.HasMessage("GAMEOVER"));

    eng::GameObject* controls = eng::Find("Controls");
    ASSERT_NE(controls, nullptr);
    ASSERT_TRUE(h.StepUntil([&] { return controls->transform().position().y == 80; }, 120));
    // The extra half second catches controls that pass through 80 and keep moving.
    h.Step(30);
    EXPECT_EQ(controls->transform().position().y, 80) << "stays at 80";
    EXPECT_EQ(Label("ScoreDisplay"), "0");
    EXPECT_EQ(eng::Scenes::activeName(), "GameScene") << "a score of 0 is no new best";
}

// The game-over controls answer as the menus' buttons do: the one under the mouse stands
// forward with the pointer a hand; Space presses nothing until Tab or an arrow frames a
// button, then Enter presses the framed one and the frame goes with the controls.
TEST_F(GameTest, TheGameOverControlsAnswerTheMouseAndTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    while (board->state == State::PLAYERPLACE) {
        PressOk();
        ASSERT_TRUE(h.StepUntil(
            [&] { return board->state == State::PLAYERPLACE || board->state == State::GAMEOVER; },
            1200));
    }
    ASSERT_TRUE(WaitFor(State::SLIDEONCONTROLS, 600));
    eng::GameObject* controls = eng::Find("Controls");
    ASSERT_NE(controls, nullptr);
    ASSERT_TRUE(h.StepUntil([&] { return controls->transform().position().y == 80; }, 120));
    eng::Transform* replay = controls->transform().Find("Replay");
    eng::Transform* scores = controls->transform().Find("Scores");
    ASSERT_TRUE(replay && scores);
    const eng::Camera* camera = eng::Camera::main();
    ASSERT_NE(camera, nullptr);
    auto onScreen = [&](const eng::Transform* b, float up = 0) {
        const eng::Vec3 p = camera->WorldToScreenPoint(b->position());
        return eng::Vec2{p.x, p.y + up};
    };
    // The frame's middle, in screen pixels (its points are in GUI units, y down).
    auto framedAt = [&]() -> float {
        const eng::Line* line = Gen::HighlightFrame.get();
        if (!line || !line->active()) return -1;
        return (line->points[0].x + line->points[2].x) / 2 * Gen::RatioX;
    };

    EXPECT_FALSE(eng::Application::pointerHand());
    h.backend().QueueMouse(onScreen(replay), 0, false, false, false);
    h.Step(2);
    EXPECT_TRUE(eng::Application::pointerHand());
    EXPECT_GT(replay->localScale.x, 1);
    EXPECT_EQ(scores->localScale.x, 1);
    h.backend().QueueMouse(onScreen(replay, 200), 0, false, false, false);
    h.Step(2);
    EXPECT_FALSE(eng::Application::pointerHand());
    EXPECT_EQ(replay->localScale.x, 1);

    h.backend().QueueKey(eng::Key::Space);
    h.Step(2);
    EXPECT_EQ(board->state, State::SLIDEONCONTROLS) << "Space presses no button unframed";
    EXPECT_EQ(framedAt(), -1);
    h.backend().QueueKey(eng::Key::Tab);
    h.Step(2);
    EXPECT_NEAR(framedAt(), onScreen(replay).x, 2);
    h.backend().QueueKey(eng::Key::Right);
    h.Step(2);
    EXPECT_NEAR(framedAt(), onScreen(scores).x, 2);
    h.backend().QueueKey(eng::Key::Enter);
    h.Step(10);
    EXPECT_LT(controls->transform().position().y, 80) << "Scores pressed: the controls go";
    EXPECT_EQ(framedAt(), -1);
    EXPECT_TRUE(h.StepUntil([] { return eng::Scenes::activeName() == "HighScoresScene"; }, 600));
}

TEST_F(GameTest, TheLastTurnShowsEveryOrphanEvenPastTheLastLife) {
    // The last line of a list is never drawn, so ZZ is there to make CAT drawable.
    ASSERT_NO_FATAL_FAILURE(StartGame(kOpeningList, "CAT\nZZ\n"));
    // Six turns of three orphans leave 2 lives; the seventh still breaks all three.
    int turns = 0;
    while (board->state == State::PLAYERPLACE) {
        ++turns;
        // Cleared each turn so that the final count of lose sounds covers the seventh turn alone.
        eng::AudioOut::ClearHistory();
        PressOk();
        ASSERT_TRUE(h.StepUntil(
            [&] {
                // The wait ends at GAMEOVERINIT, one state before the blast, so the missing tiles
                // checked below were broken as orphans and not blown away.
                return board->state == State::PLAYERPLACE || board->state == State::GAMEOVERINIT;
            },
            1200));
        if (turns == 6) {
            EXPECT_EQ(LivesLabel(), "2");
        }
    }
    EXPECT_EQ(turns, 7);
    EXPECT_EQ(Count("lose"), 3);
    // Three orphans against two lives leave the display at 0, not at -1.
    EXPECT_EQ(LivesLabel(), "0");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(board->PlacedLetters[static_cast<std::size_t>(i)]->Tile);
}

TEST_F(GameTest, ATurnWithOnlyOrphansNeverBringsInTheBonusPanel) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    // What the board slides for the panel: it never leaves its place away.
    eng::GameObject* bonus = eng::Find("BonusDisplaySlide");
    ASSERT_TRUE(bonus);
    PressOk();
    int bonusFrames = 0;
    while (board->state != State::NEWWORD) {
        bonusFrames += board->state == State::PAYFULLWORDBONUS ? 1 : 0;
        EXPECT_EQ(bonus->transform().position().x, 1152);
        h.Step();
        ASSERT_LT(bonusFrames, 2);
    }
    EXPECT_EQ(bonusFrames, 1);
    EXPECT_EQ(Label("BonusDisplay"), "0");
}

TEST_F(GameTest, TheFuseEndsTheGameWhateverTheLives) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    // Half a letter placed: it is blown away unscored with the rest.
    ASSERT_NO_FATAL_FAILURE(PlaceDealt('D', 7, 4));
    // The S is still in the frame because only the D was placed, so Dealt returns a valid index.
    // The Ref lets the test follow the tile through the blast to its destruction.
    eng::Ref<eng::GameObject> frameTile =
        board->PlacedLetters[static_cast<std::size_t>(Dealt('S'))]->Tile;

    std::vector<std::string> shown;
    int frames = 0;
    // Ninety seconds are 5400 frames; the extra 60 end the loop if the fuse never burns out.
    while (board->state == State::PLAYERPLACE && frames < 90 * 60 + 60) {
        if (shown.empty() || shown.back() != CountDown()) shown.push_back(CountDown());
        h.Step();
        ++frames;
    }
    ASSERT_EQ(board->state, State::GAMEOVERINIT);
    EXPECT_NEAR(frames, 90 * 60, 3);
    EXPECT_EQ(CountDown(), "00.00");
    h.Step();
    ASSERT_EQ(board->state, State::GAMEOVER);
    ASSERT_FALSE(shown.empty());
    // The game-over display stands alone: the countdown goes with OK.
    EXPECT_EQ(CountDown(), "<no countdown>");
    // These are string comparisons. They agree with the numeric order because the countdown has
    // two digits on each side of the point, as in 00.00.
    EXPECT_GE(shown.front(), "89.9");
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), "45.00") != shown.end());
    // Read from back to front the texts must rise, which means that they fall in time. Equal
    // neighbours were dropped when the list was built.
    EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend())) << "counts down only";
    // The fuse takes no lives for unplaced letters; it ends the game by itself.
    EXPECT_EQ(LivesLabel(), "20");
    EXPECT_EQ(Label("ScoreDisplay"), "0");
    ASSERT_TRUE(frameTile);
    EXPECT_NE(frameTile->GetComponent<eng::Rigidbody>(), nullptr) << "frame letters explode too";
    EXPECT_FALSE(FrameShown());

    ASSERT_TRUE(WaitFor(State::SLIDEONCONTROLS, 300));
    EXPECT_TRUE(h.HasMessage("GAMEOVER"));
    EXPECT_FALSE(frameTile) << "destroyed three seconds after the blast";
}

TEST_F(GameTest, PauseFreezesTheFuseAndResumes) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    h.StepSeconds(2);
    const std::string before = CountDown();
    EXPECT_LT(before, "88.1");

    h.Tap(36, 732);  // the pause button's middle
    // The pause is given 1.2 seconds to take hold, so the countdown is sampled after that and not
    // compared with the value before the tap. Resuming is checked right after the second tap.
    h.StepSeconds(1.2);
    EXPECT_EQ(eng::Time::timeScale(), 0);
    EXPECT_EQ(eng::AudioOut::masterVolume(), 0);
    const std::string frozen = CountDown();
    const float gameTime = eng::Time::time();
    h.StepSeconds(5);
    EXPECT_EQ(CountDown(), frozen);
    EXPECT_EQ(eng::Time::time(), gameTime);
    EXPECT_EQ(board->state, State::PLAYERPLACE);

    h.Tap(36, 732);
    EXPECT_EQ(eng::Time::timeScale(), 1);
    h.StepSeconds(1);
    // One second of play must take one second off the fuse. The tolerance of 0.05 is three frames.
    EXPECT_NEAR(std::stof(CountDown()), std::stof(frozen) - 1, 0.05)
        << "resumed from where it stood";
}

// A short buzz for each locked word and a longer one for each orphan, unless the player
// turned vibration off on the options screen.
TEST_F(GameTest, WordsAndOrphansBuzzUnlessTurnedOff) {
    struct Case {
        const char* name;
        int choice;  // the stored "Vibration", or -1 for none yet
        std::vector<int> words, orphans;
    };
    const int w = Vibration::kWordMs, o = Vibration::kOrphanMs;
    for (const Case& c :
         {Case{"on until chosen", -1, {w, w}, {o, o, o, o, o}}, Case{"turned off", 0, {}, {}}}) {
        SCOPED_TRACE(c.name);
        h.Restart();
        if (c.choice < 0)
            eng::Prefs::DeleteKey(Vibration::kKey);
        else
            eng::Prefs::SetInt(Vibration::kKey, c.choice);
        h.backend().SetCanVibrate(true);
        ASSERT_NO_FATAL_FAILURE(StartGame());
        h.backend().ClearVibrations();
        ASSERT_NO_FATAL_FAILURE(PlaceDanceAndAdventures());
        PressOk();  // DANCE and ADVENTURES lock
        ASSERT_TRUE(WaitFor(State::PLAYERPLACE, 2400));
        EXPECT_EQ(h.backend().vibrations(), c.words);
        h.backend().ClearVibrations();
        PressOk();  // the next deal goes back unplaced: five orphans
        ASSERT_TRUE(h.StepUntil([&] { return board->state == State::PLAYERPLACE; }, 2400));
        EXPECT_EQ(h.backend().vibrations(), c.orphans);
    }
}

// The screen stays awake while a game is played, not while it is paused or over.
TEST_F(GameTest, TheScreenStaysAwakeWhileAGameIsPlayed) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    EXPECT_TRUE(h.backend().screenKeptOn());
    h.Tap(36, 732);  // pause
    h.StepSeconds(1.2);
    EXPECT_FALSE(h.backend().screenKeptOn());
    h.Tap(36, 732);
    h.Step();
    EXPECT_TRUE(h.backend().screenKeptOn());
    while (board->state == State::PLAYERPLACE) {
        PressOk();
        ASSERT_TRUE(h.StepUntil(
            [&] {
                return board->state == State::PLAYERPLACE || board->state == State::SLIDEONCONTROLS;
            },
            1200));
    }
    EXPECT_FALSE(h.backend().screenKeptOn()) << "the game is over";
}

// A pause hides the grid's letters and the dealt ones from the press until the fade-out
// is over, in every state of a turn, and the resume brings back exactly what was shown;
// the game then plays on as if nothing happened.
TEST_F(GameTest, PauseHidesTheLettersInEveryStateOfATurn) {
    const auto shownTiles = [&] {
        std::vector<const eng::GameObject*> shown;
        for (const auto& row : board->Contents)
            for (const auto& cell : row)
                if (cell && cell->Tile && cell->Tile->activeInHierarchy())
                    shown.push_back(cell->Tile.get());
        for (const auto& rec : board->PlacedLetters)
            if (rec && rec->Tile && rec->Tile->activeInHierarchy())
                shown.push_back(rec->Tile.get());
        return shown;
    };
    const auto pauseAndResume = [&](const char* when) {
        SCOPED_TRACE(when);
        const auto before = shownTiles();
        ASSERT_FALSE(before.empty());
        h.Tap(36, 732);
        EXPECT_TRUE(shownTiles().empty()) << "hidden from the press on";
        h.StepSeconds(0.5);
        EXPECT_TRUE(shownTiles().empty()) << "and through the fade";
        h.StepSeconds(1);
        ASSERT_EQ(eng::Time::timeScale(), 0);
        EXPECT_TRUE(shownTiles().empty());
        h.Tap(36, 732);
        EXPECT_TRUE(shownTiles().empty()) << "still fading out";
        h.StepSeconds(0.2);
        EXPECT_EQ(shownTiles(), before);
    };
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(pauseAndResume("placing"));
    ASSERT_NO_FATAL_FAILURE(PlaceDanceAndAdventures());
    ASSERT_NO_FATAL_FAILURE(pauseAndResume("placed"));
    PressOk();
    for (const auto& [state, name] : {std::pair{State::SLIDEONSCORE, "score sliding in"},
                                      std::pair{State::HIGHLIGHTWORDS, "words flashing"},
                                      std::pair{State::TRANSFERWIN, "points moving"},
                                      std::pair{State::NEWWORDWAIT, "the next deal"}}) {
        ASSERT_TRUE(WaitFor(state, 1200)) << name;
        ASSERT_NO_FATAL_FAILURE(pauseAndResume(name));
    }
    ASSERT_TRUE(WaitFor(State::PLAYERPLACE, 1200));
    EXPECT_EQ(Label("ScoreDisplay"), "1810");
}

TEST_F(GameTest, ScrollingStopsAtTheLimitsAndAStripScrollFollowsOnlyTheStrip) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    eng::GameObject* grid = eng::Find("GridObject");
    eng::GameObject* locked = eng::Find("LockedLettersObject");
    auto gesture = [&](std::initializer_list<eng::Vec2> path) {
        auto it = path.begin();
        h.Down(0, it->x, it->y);
        h.Step();
        for (++it; it != path.end(); ++it) {
            h.Move(0, it->x, it->y);
            h.Step();
        }
        const eng::Vec2 end = *std::prev(path.end());
        h.Up(0, end.x, end.y);
        h.Step();
    };

    gesture({{960, 740}, {960, 40}});
    EXPECT_EQ(board->MovingOffset.y, -700);
    gesture({{960, 740}, {960, 40}});
    EXPECT_EQ(board->MovingOffset.y, -1390) << "the lower limit";
    EXPECT_EQ(grid->transform().position().y, -1390);
    EXPECT_EQ(locked->transform().position().y, -1390);
    gesture({{960, 740}, {960, 40}});
    EXPECT_EQ(board->MovingOffset.y, -1390);

    // Leaving the strip freezes the board until the pointer comes back.
    h.Down(0, 960, 100);
    h.Step();
    h.Move(0, 960, 300);
    h.Step();
    EXPECT_EQ(board->MovingOffset.y, -1190);
    h.Move(0, 850, 600);
    h.Step();
    EXPECT_EQ(board->MovingOffset.y, -1190);
    h.Move(0, 960, 400);
    h.Step();
    EXPECT_EQ(board->MovingOffset.y, -1090);
    h.Up(0, 960, 400);
    h.Step();

    // A gesture over the grid drags it too, wherever the finger goes.
    gesture({{800, 100}, {800, 300}, {200, 600}});
    EXPECT_EQ(board->MovingOffset.y, -590);

    gesture({{960, 20}, {960, 740}});
    gesture({{960, 20}, {960, 740}});
    EXPECT_EQ(board->MovingOffset.y, 0) << "the upper limit";
    EXPECT_EQ(grid->transform().position().y, 0);
    gesture({{960, 40}, {960, 300}});
    EXPECT_EQ(board->MovingOffset.y, 0);
}

TEST_F(GameTest, DraggingRules) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    const int n = static_cast<int>(board->NewWord.size());
    const int iD = Dealt('D');
    eng::GameObject* tileD = board->PlacedLetters[static_cast<std::size_t>(iD)]->Tile.get();
    const eng::Vec3 framePos = tileD->transform().position();

    // Onto a locked letter of the opening word, and outside the grid: back to the frame.
    for (const eng::Vec2 to : {OnCell(5, 2), eng::Vec2{1000, 300}}) {
        eng::AudioOut::ClearHistory();
        Drag(InFrame(iD, n), to);
        EXPECT_EQ(tileD->transform().position(), framePos);
        EXPECT_EQ(Count("pickup"), 1);
        EXPECT_EQ(Count("locked"), 1);
        EXPECT_FALSE(board->SelectedObj);
        EXPECT_EQ(board->ToPlaceCount, n);
    }
    EXPECT_EQ(Cell(5, 2).Ch, 'V');

    // Touching a locked letter selects nothing; a tap on it says it is locked.
    eng::AudioOut::ClearHistory();
    h.Down(0, OnCell(4, 2).x, OnCell(4, 2).y);
    h.Step();
    EXPECT_FALSE(board->SelectedObj);
    h.Up(0, OnCell(4, 2).x, OnCell(4, 2).y);
    h.Step();
    EXPECT_EQ(Count("locked"), 1);

    // A letter on the grid that fails to move gets its cell back.
    ASSERT_NO_FATAL_FAILURE(PlaceDealt('D', 1, 8));
    EXPECT_EQ(board->ToPlaceCount, n - 1);
    EXPECT_EQ(board->PlacedLetters[static_cast<std::size_t>(iD)]->X, 1);
    EXPECT_EQ(board->PlacedLetters[static_cast<std::size_t>(iD)]->Y, 8);
    eng::AudioOut::ClearHistory();
    Drag(OnCell(1, 8), OnCell(6, 2));
    EXPECT_EQ(Count("locked"), 1);
    EXPECT_EQ(Cell(1, 8).Ch, 'D');
    EXPECT_EQ(Cell(1, 8).Tile.get(), tileD);
    EXPECT_EQ(tileD->transform().position(), (eng::Vec3{96, 544, 160}));

    // Moved again: the count stays; the cell it left is free.
    Drag(OnCell(1, 8), OnCell(2, 7));
    EXPECT_EQ(board->ToPlaceCount, n - 1);
    EXPECT_EQ(Cell(1, 8).Ch, ' ');
    EXPECT_FALSE(Cell(1, 8).Tile);
    EXPECT_EQ(Cell(2, 7).Ch, 'D');
    EXPECT_EQ(Count("putdown"), 1);

    // The last letter dropped hides the word frame.
    int column = 0;
    while (board->ToPlaceCount > 1) {
        for (const char ch : board->NewWord)
            if (Dealt(ch) >= 0) {
                ASSERT_NO_FATAL_FAILURE(PlaceDealt(ch, column++, 6));
                break;
            }
        EXPECT_TRUE(FrameShown());
    }
    for (const char ch : board->NewWord)
        if (Dealt(ch) >= 0) PlaceDealt(ch, column, 6);
    EXPECT_EQ(board->ToPlaceCount, 0);
    EXPECT_FALSE(FrameShown());
}

// Every way to scroll agrees with what it shows: a drag on the board moves it with the
// finger, the thumb moves with the pointer as a scroll bar's does, and the wheel and the
// keys show higher rows for up.
TEST_F(GameTest, EveryScrollGestureAgreesWithWhatItShows) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    eng::GameObject* thumb = eng::Find("ScrollThumb");
    ASSERT_TRUE(thumb);
    const float range = board->Capbottom - board->Captop;

    // A drag that begins on a locked letter drags the board, silently.
    eng::AudioOut::ClearHistory();
    const eng::Vec2 v = OnCell(5, 2);
    Drag(v, {v.x, v.y + 100});
    EXPECT_EQ(board->MovingOffset.y, 0) << "held at the lower limit";
    Drag({v.x, v.y + 300}, {v.x, v.y + 100});
    EXPECT_EQ(board->MovingOffset.y, -200);
    EXPECT_EQ(Count("locked"), 0);
    EXPECT_EQ(Cell(5, 2).Tile->transform().position().y, 64 * 2 + 32 - 200)
        << "the letter moved with the finger";
    // A tap on an empty cell moves nothing.
    h.Tap(500, 400);
    EXPECT_EQ(board->MovingOffset.y, -200);

    // The thumb follows the pointer up; the board goes down, showing higher rows.
    const eng::Vec3 t0 = thumb->transform().position();
    const float free = eng::Find("ScrollTrack")->GetComponent<eng::Quad>()->size.y -
                       thumb->GetComponent<eng::Quad>()->size.y;
    h.Down(0, t0.x, t0.y);
    h.Step();
    h.Move(0, t0.x - 80, t0.y + 50);  // off the strip too, as a scroll bar's thumb
    h.Step();
    EXPECT_NEAR(thumb->transform().position().y, t0.y + 50, 0.01);
    EXPECT_NEAR(board->MovingOffset.y, -200 - 50 * range / free, 0.01);
    h.Move(0, t0.x, t0.y + 5000);
    h.Step();
    EXPECT_EQ(board->MovingOffset.y, board->Captop);
    h.Up(0, t0.x, t0.y + 5000);
    h.Step();
    EXPECT_EQ(board->MovingOffset.y, board->Captop);

    // The wheel: a row a notch, eased over a few frames, within the limits.
    auto settle = [&] { h.Step(30); };
    h.backend().QueueWheel(-2);  // toward the player: lower rows
    h.Step();
    EXPECT_GT(board->MovingOffset.y, board->Captop);
    EXPECT_LT(board->MovingOffset.y, board->Captop + 128) << "eased, not a jump";
    settle();
    EXPECT_EQ(board->MovingOffset.y, board->Captop + 128);
    h.backend().QueueWheel(5);
    settle();
    EXPECT_EQ(board->MovingOffset.y, board->Captop);
    // Turns that come faster than the easing add up.
    h.backend().QueueWheel(-1);
    h.Step();
    h.backend().QueueWheel(-0.5f);  // a touchpad's half notch
    settle();
    EXPECT_EQ(board->MovingOffset.y, board->Captop + 96);

    // The keys while placing: up shows higher rows, a page is a screen less a row.
    struct KeyCase {
        eng::Key key;
        float by;
    };
    for (const KeyCase c : {KeyCase{eng::Key::Down, 64}, KeyCase{eng::Key::PageDown, 704},
                            KeyCase{eng::Key::Up, -64}, KeyCase{eng::Key::PageUp, -704}}) {
        const float before = board->MovingOffset.y;
        h.backend().QueueKey(c.key);
        settle();
        EXPECT_EQ(board->MovingOffset.y, before + c.by) << EnumName(c.key);
    }
    h.backend().QueueKey(eng::Key::PageDown);
    h.Step();
    h.backend().QueueKey(eng::Key::PageDown);
    h.Step();
    h.backend().QueueKey(eng::Key::PageDown);
    settle();
    EXPECT_EQ(board->MovingOffset.y, 0) << "the upper limit";
    // A letter dragged from the frame still drags the letter.
    ASSERT_NO_FATAL_FAILURE(PlaceDealt('D', 7, 4));
}

// A letter of this turn dropped on the frame goes back to its slot; a double tap on the
// frame and Backspace bring back every letter of the turn that is not locked.
TEST_F(GameTest, LettersGoBackToTheFrame) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    const int n = static_cast<int>(board->NewWord.size());
    const int iD = Dealt('D');
    eng::GameObject* tileD = board->PlacedLetters[static_cast<std::size_t>(iD)]->Tile.get();
    const eng::Vec3 slotD = tileD->transform().position();
    auto white = [](eng::GameObject* t) { return t->GetComponent<eng::Sprite>()->color == kWhite; };

    ASSERT_NO_FATAL_FAILURE(PlaceDealt('D', 7, 4));
    eng::AudioOut::ClearHistory();
    Drag(OnCell(7, 4), InFrame((iD + 2) % n, n));  // on another slot of the frame
    EXPECT_EQ(tileD->transform().position(), slotD);
    EXPECT_EQ(board->PlacedLetters[static_cast<std::size_t>(iD)]->X, -1);
    EXPECT_EQ(board->ToPlaceCount, n);
    EXPECT_EQ(Cell(7, 4).Ch, ' ');
    EXPECT_FALSE(Cell(7, 4).Tile);
    EXPECT_TRUE(white(tileD));
    EXPECT_EQ(Count("putdown"), 1);
    EXPECT_EQ(Count("locked"), 0);
    // It places again as any letter of the frame.
    ASSERT_NO_FATAL_FAILURE(PlaceDealt('D', 7, 4));
    EXPECT_EQ(board->ToPlaceCount, n - 1);

    // Two taps on the frame: the turn's letters come back, the opening word stays.
    ASSERT_NO_FATAL_FAILURE(PlaceDealt('A', 7, 3));
    const eng::Vec2 band{InFrame(0, n).x, 760};  // the frame's band, above the letters
    h.Tap(band.x, band.y);
    h.Step(5);
    EXPECT_EQ(Cell(7, 4).Ch, 'D') << "one tap is not enough";
    h.Tap(band.x, band.y);
    h.Tap(band.x, band.y);
    EXPECT_EQ(board->ToPlaceCount, n);
    EXPECT_EQ(Cell(7, 4).Ch, ' ');
    EXPECT_EQ(Cell(7, 3).Ch, ' ');
    EXPECT_EQ(Cell(5, 2).Ch, 'V');
    EXPECT_TRUE(Cell(5, 2).Locked);
    for (int i = 0; i < n; ++i) EXPECT_EQ(board->PlacedLetters[static_cast<std::size_t>(i)]->X, -1);
    // Taps far apart in time are two single taps.
    ASSERT_NO_FATAL_FAILURE(PlaceDealt('D', 7, 4));
    h.Tap(band.x, band.y);
    h.Step(30);
    h.Tap(band.x, band.y);
    EXPECT_EQ(Cell(7, 4).Ch, 'D');

    // Backspace, with every letter out and the frame hidden, even one in the hand.
    int column = 0;
    for (const char ch : board->NewWord) {
        if (Dealt(ch) >= 0) {
            ASSERT_NO_FATAL_FAILURE(PlaceDealt(ch, column++, 6));
        }
    }
    ASSERT_FALSE(FrameShown());
    h.Down(0, OnCell(0, 6).x, OnCell(0, 6).y);
    h.Step();
    ASSERT_TRUE(board->SelectedObj);
    h.backend().QueueKey(eng::Key::Backspace);
    h.Step();
    EXPECT_FALSE(board->SelectedObj);
    EXPECT_EQ(board->ToPlaceCount, n);
    EXPECT_TRUE(FrameShown());
    h.Up(0, OnCell(0, 6).x, OnCell(0, 6).y);
    h.Step();
    for (int i = 0; i < n; ++i) {
        const Board::LetterStruct& rec = *board->PlacedLetters[static_cast<std::size_t>(i)];
        EXPECT_EQ(rec.X, -1) << i;
        EXPECT_TRUE(white(rec.Tile.get())) << i;
    }
    for (int c = 0; c < column; ++c) EXPECT_EQ(Cell(c, 6).Ch, ' ') << c;
}

TEST_F(GameTest, LettersDroppedOnAScrolledGridScrollWithIt) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    Drag({960, 600}, {960, 400});
    ASSERT_EQ(board->MovingOffset.y, -200);
    ASSERT_NO_FATAL_FAILURE(PlaceDealt('D', 7, 4));
    eng::GameObject* tile = Cell(7, 4).Tile.get();
    // The tile stands at 64 * 4 + 32 - 200 = 88 on the screen, while its stored row stays 4: the
    // scroll is part of the position, not of the cell.
    EXPECT_EQ(tile->transform().position(), (eng::Vec3{480, 64 * 4 + 32 - 200, 160}));
    EXPECT_EQ(board->PlacedLetters[static_cast<std::size_t>(board->NewWord.find('D'))]->Y, 4);

    Drag({960, 100}, {960, 500});
    ASSERT_EQ(board->MovingOffset.y, 0);
    EXPECT_EQ(tile->transform().position(), (eng::Vec3{480, 64 * 4 + 32, 160}));
}

// A gesture's distance joins the scroll position once: a later tap elsewhere (an empty
// cell, a button) must not add it again and make the next gesture jump.
TEST_F(GameTest, ATapAfterAScrollDoesNotMoveTheNextScroll) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    Drag({960, 600}, {960, 300});
    ASSERT_EQ(board->MovingOffset.y, -300);

    h.Tap(500, 400);  // an empty cell: nothing is picked up
    ASSERT_EQ(board->MovingOffset.y, -300);

    h.Down(0, 960, 300);
    h.Step();
    h.Move(0, 960, 400);
    h.Step();
    // -300 + 100 = -200. If the tap had added the old distance of -300 once more, this would read
    // -500.
    EXPECT_EQ(board->MovingOffset.y, -200);
    h.Up(0, 960, 400);
    h.Step();
    EXPECT_EQ(board->MovingOffset.y, -200);
}

// The board puts its effects in front of everything (bonus labels at z -5, heart breaks
// at -10, the explosion at -20) and picks tiles with a ray 200 units long: the camera
// must see the first and reach the tiles on the grid (z 160) with the second.
TEST_F(GameTest, TheCameraSeesTheEffectsAndReachesTheTiles) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    eng::Camera* camera = eng::Camera::main();
    ASSERT_NE(camera, nullptr);
    for (float z : {-20.0f, -10.0f, -5.0f, 160.0f, 200.0f}) {
        // The z of a screen point is its depth in front of the camera, so it can be held directly
        // against the clip planes.
        const float depth = camera->WorldToScreenPoint({512, 384, z}).z;
        EXPECT_GE(depth, camera->nearClipPlane) << "z " << z << " lies behind the near plane";
        EXPECT_LE(depth, camera->farClipPlane) << "z " << z;
    }
    // A locked tile of the opening word on row 2 answers the picking ray.
    eng::RaycastHit hit;
    ASSERT_TRUE(eng::Physics::Raycast(camera->ScreenPointToRay(OnCell(7, 2)), hit, 200));
    EXPECT_EQ(hit.gameObject(), Cell(7, 2).Tile.get());
}

TEST_F(GameTest, OkActsOnlyWhilePlacing) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(PlaceDanceAndAdventures());
    PressOk();
    ASSERT_EQ(board->PlacedWordCount, 2);
    ASSERT_TRUE(WaitFor(State::HIGHLIGHTWORDS, 300));
    // Twenty frames put the second press well inside the flashing. The number of scoreon sounds is
    // noted first because the analysis may already have played some.
    h.Step(20);
    const int scoreOn = Count("scoreon");
    PressOk();
    EXPECT_EQ(board->state, State::HIGHLIGHTWORDS);
    EXPECT_EQ(board->PlacedWordCount, 2);
    EXPECT_EQ(Count("scoreon"), scoreOn) << "no second analysis";
    ASSERT_TRUE(WaitFor(State::NEWWORD, 1200));
    EXPECT_EQ(Label("ScoreDisplay"), "1810");
}

TEST_F(GameTest, ReplayStartsAFreshGame) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    // Scroll away, then lose every life.
    Drag({960, 600}, {960, 300});
    ASSERT_EQ(board->MovingOffset.y, -300);
    eng::Ref<eng::GameObject> oldSquare = Cell(7, 0).Bonus;
    ASSERT_TRUE(oldSquare);
    while (board->state == State::PLAYERPLACE) {
        PressOk();
        ASSERT_TRUE(h.StepUntil(
            [&] {
                return board->state == State::PLAYERPLACE || board->state == State::SLIDEONCONTROLS;
            },
            1200));
    }
    eng::GameObject* controls = eng::Find("Controls");
    ASSERT_TRUE(h.StepUntil([&] { return controls->transform().position().y == 80; }, 120));
    EXPECT_EQ(LivesLabel(), "0");

    h.Tap(292, 80);  // Replay: the game scene is built anew, and so is the board
    ASSERT_TRUE(h.StepUntil(
        [&] {
            eng::GameObject* o = eng::Find("Board");
            board = o ? o->GetComponent<Board>() : nullptr;
            return board && board->state == State::PLAYERPLACE;
        },
        900));
    controls = eng::Find("Controls");
    // The new scene loads the game's own word list: a fresh opening word of its own,
    // locked on row 2, and nothing else on the grid.
    int locked = 0, elsewhere = 0;
    for (int y = 0; y < Board::BoardYS; ++y)
        for (int x = 0; x < Board::BoardXS; ++x) {
            if (Cell(x, y).Ch == ' ') continue;
            if (y == 2 && Cell(x, y).Locked)
                ++locked;
            else
                ++elsewhere;
        }
    EXPECT_GE(locked, 5);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(LivesLabel(), "20");
    EXPECT_EQ(Label("ScoreDisplay"), "0");
    EXPECT_EQ(board->MovingOffset.y, 0);
    EXPECT_EQ(eng::Find("GridObject")->transform().position().y, 0);
    EXPECT_EQ(eng::Find("LockedLettersObject")->transform().position().y, 0);
    EXPECT_FALSE(oldSquare) << "the last game's squares are gone";
    EXPECT_TRUE(Cell(7, 0).Bonus);
    EXPECT_EQ(eng::Find("GameOver"), nullptr);
    EXPECT_EQ(controls->transform().position().y, -80);
}

TEST_F(GameTest, ANewPersonalBestGoesToTheHighScoreScene) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(PlaceDanceAndAdventures());
    PressOk();
    ASSERT_TRUE(WaitFor(State::PLAYERPLACE, 1200));
    ASSERT_EQ(Label("ScoreDisplay"), "1810");

    // The fuse of the second turn burns out: 1810 beats the empty "Highest".
    ASSERT_TRUE(WaitFor(State::IDLE, 90 * 60 + 60));
    First::SetKey();
    EXPECT_EQ(VaultStore::GetInt("CurrentScore", 0), 1810);
    // The score and its news stand for the whole wait.
    const auto shown = [](const char* name) {
        eng::GameObject* o = eng::Find(name);
        return o ? o->GetComponent<eng::TextLabel>()->shownText() : std::string("(none)");
    };
    EXPECT_EQ(shown("FinalScore"), "SCORE 1810");
    EXPECT_EQ(shown("NewBest"), "New best!");
    h.StepSeconds(4.9);
    EXPECT_EQ(eng::Scenes::activeName(), "GameScene");
    EXPECT_EQ(shown("FinalScore"), "SCORE 1810");
    EXPECT_EQ(shown("NewBest"), "New best!");
    h.StepSeconds(0.2);
    EXPECT_EQ(eng::Scenes::activeName(), "HighScoresScene");
    EXPECT_NE(eng::Find("HighScoresSceneRoot"), nullptr);
    EXPECT_FALSE(h.HasMessage("GAMEOVER"));
}

TEST_F(GameTest, AScoreEqualToTheBestIsNoNewBest) {
    First::SetKey();
    VaultStore::SetInt("Highest", 1810);
    VaultStore::Save();
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(PlaceDanceAndAdventures());
    PressOk();
    ASSERT_TRUE(WaitFor(State::PLAYERPLACE, 1200));
    ASSERT_TRUE(WaitFor(State::SLIDEONCONTROLS, 90 * 60 + 400));
    EXPECT_TRUE(h.HasMessage("GAMEOVER"));
    eng::GameObject* final = eng::Find("FinalScore");
    ASSERT_NE(final, nullptr);
    EXPECT_EQ(final->GetComponent<eng::TextLabel>()->shownText(), "SCORE 1810");
    EXPECT_EQ(eng::Find("NewBest")->GetComponent<eng::TextLabel>()->shownText(), "");
    First::SetKey();
    EXPECT_EQ(VaultStore::GetInt("CurrentScore", -1), 0);
}

struct ButtonCase {
    const char* name;
    float x;
    const char* scene;
    // May be null, in which case the test checks the scene name alone.
    const char* root;
};
// GoogleTest finds this by argument-dependent lookup and prints the button's name in failure
// messages instead of raw bytes.
void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class ControlsTest : public GameTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ControlsTest, ButtonLoadsItsSceneAfterTheClick) {
    const ButtonCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartGame());
    First::SetKey();
    VaultStore::SetInt("CurrentScore", 77);  // Scores must clear it
    VaultStore::Save();
    while (board->state == State::PLAYERPLACE) {
        PressOk();
        ASSERT_TRUE(h.StepUntil(
            [&] {
                return board->state == State::PLAYERPLACE || board->state == State::SLIDEONCONTROLS;
            },
            1200));
    }
    eng::GameObject* controls = eng::Find("Controls");
    ASSERT_TRUE(h.StepUntil([&] { return controls->transform().position().y == 80; }, 120));
    eng::AudioOut::ClearHistory();

    h.Tap(c.x, 80);
    EXPECT_EQ(Count("click"), 1);
    // The scene must still be the game at 0.8 seconds and be replaced by 1.0, which leaves time
    // for the click to be heard. After the change board points to a destroyed object, so the
    // lookup below goes by name.
    h.StepSeconds(0.8);
    EXPECT_EQ(eng::Scenes::activeName(), "GameScene");
    h.StepSeconds(0.2);
    EXPECT_EQ(eng::Scenes::activeName(), c.scene);
    if (c.root) {
        EXPECT_NE(eng::Find(c.root), nullptr);
    }
    EXPECT_EQ(eng::Find("Board"), nullptr);
    // The view makes this a comparison of text; comparing the two char pointers would compare
    // addresses.
    if (std::string_view(c.name) == "Scores") {
        First::SetKey();
        EXPECT_EQ(VaultStore::GetInt("CurrentScore", -1), 0);
    }
}

// The name function turns each case into the suffix of its test name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Buttons, ControlsTest,
                         ::testing::Values(ButtonCase{"Scores", 512, "HighScoresScene",
                                                      "HighScoresSceneRoot"},
                                           ButtonCase{"Menu", 732, "MenuScene", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
