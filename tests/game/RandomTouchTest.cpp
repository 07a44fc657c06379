// Seeded random play through the real start-up, on screens of several shapes: taps,
// drags, scrolls, pauses and button presses anywhere on (and off) the screen, with one
// finger or two, or the mouse. After every frame the grid and its tiles must agree, and
// every game must come to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/Pause.h"
#include "glue/First.h"
#include "glue/Gen.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sprites.h"
#include "tests/harness/Harness.h"

namespace {

using State = Board::State;

// Cases of a few games each, so that CTest runs them side by side (under the sanitizers
// too, well inside the test timeout).
constexpr int kGamesPerCase = 5;
constexpr int kCases = 40;  // 200 games
constexpr std::int64_t kFramesPerGame = 15000;
constexpr int kTileLayer = 9;

bool Near(eng::Vec3 a, eng::Vec3 b) {
    return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f &&
           std::abs(a.z - b.z) < 0.01f;
}

std::string Where(int x, int y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// What must hold after every frame: a tile shown on the grid is exactly its cell's
// letter at its cell's place, a cell with a letter shows its tile, a locked cell has
// its letter, a dealt letter is in the frame, in the hand or in exactly one cell, and
// no tile lies about that belongs to none of these. Empty when all holds.
std::string Violation(const Board& b, const eng::Engine& engine) {
    const eng::GameObject* selected = b.SelectedObj.get();
    // This deal's tiles still in play (gone or blown away ones are not), and how many
    // cells hold each.
    const int length = std::min(static_cast<int>(b.NewWord.size()), Board::MaxPlacedLetters);
    std::array<const eng::GameObject*, Board::MaxPlacedLetters> dealt{};
    std::array<int, Board::MaxPlacedLetters> holders{};
    for (int i = 0; i < length; ++i) {
        const eng::GameObject* tile = b.PlacedLetters[static_cast<std::size_t>(i)]->Tile.get();
        if (tile && !tile->GetComponent<eng::Rigidbody>())
            dealt[static_cast<std::size_t>(i)] = tile;
    }

    for (int y = 0; y < Board::BoardYS; ++y)
        for (int x = 0; x < Board::BoardXS; ++x) {
            const Board::LetterStruct* c = b.CellAt(x, y);
            if (!c) continue;
            const eng::GameObject* tile = c->Tile.get();
            if (c->Locked && c->Ch == ' ') return "locked cell without a letter at " + Where(x, y);
            if (c->Ch != ' ' && !tile) return "a letter without a tile at " + Where(x, y);
            if (!tile) continue;
            if (c->Ch == ' ') return "a tile in an empty cell at " + Where(x, y);
            if (tile == selected) return "the tile in the hand still in its cell " + Where(x, y);
            for (int i = 0; i < length; ++i)
                if (dealt[static_cast<std::size_t>(i)] == tile)
                    ++holders[static_cast<std::size_t>(i)];
            const auto* sprite = tile->GetComponent<eng::Sprite>();
            if (!sprite || sprite->faceName() != std::string_view(&c->Ch, 1))
                return "cell " + Where(x, y) + " holds " + c->Ch + " but its tile shows " +
                       std::string(sprite ? sprite->faceName() : "nothing");
            const eng::Vec3 at{static_cast<float>(64 * x + 32),
                               static_cast<float>(64 * y + 32) + b.MovingOffset.y, 160};
            if (!Near(tile->transform().position(), at))
                return "the tile of cell " + Where(x, y) + " is not on its cell";
        }

    for (int i = 0; i < length; ++i) {
        const eng::GameObject* tile = dealt[static_cast<std::size_t>(i)];
        if (!tile) continue;
        const Board::LetterStruct& rec = *b.PlacedLetters[static_cast<std::size_t>(i)];
        const int held = holders[static_cast<std::size_t>(i)];
        const std::string name = "dealt letter " + std::to_string(i) + " " + rec.Ch;
        if (tile == selected) {
            if (held != 0) return name + " is in the hand and in a cell";
        } else if (rec.X == -1) {
            if (held != 0) return name + " is in the frame and in a cell";
            if (!Near(tile->transform().position(), b.FrameSlot(i, length)))
                return name + " is out of its frame slot";
        } else {
            const Board::LetterStruct* cell = b.CellAt(rec.X, rec.Y);
            if (held != 1 || !cell || cell->Tile != tile || cell->Ch != rec.Ch)
                return name + " is not in exactly its one cell " + Where(rec.X, rec.Y);
        }
    }

    for (const auto& object : engine.objects()) {
        const eng::GameObject& o = *object;
        if (o.destroyed() || o.layer != kTileLayer || o.GetComponent<eng::Rigidbody>()) continue;
        if (std::find(dealt.begin(), dealt.end(), &o) != dealt.end()) continue;
        if (b.CellHolding(&o)) continue;
        return "a stray tile \"" + o.name + "\" belongs to no cell and to the deal";
    }
    return {};
}

struct Event {
    std::int64_t frame;
    int pointer;
    eng::TouchPhase phase;
    eng::Vec2 at;
};

// Planning units to screen pixels, for the screen in use.
float planScaleX = 1, planScaleY = 1;
eng::Vec2 Planned(const Board& b, eng::Vec2 world);
eng::Vec2 ButtonAt(const Board* b, const char* name);

// Plans the player's next gesture. Points land anywhere on the screen, now and then
// far off it, and often on what matters: the dealt letters, the grid, the buttons.
class Monkey {
  public:
    explicit Monkey(std::uint32_t seed) : rng_(seed) {}

    // Appends one gesture starting at frame `start`; returns its last frame.
    std::int64_t Plan(std::int64_t start, const Board* board, std::vector<Event>& out) {
        const int kind = Pick(100);
        std::int64_t f = start;
        if (kind < 12) return start + 1 + Pick(90);  // a pause in play
        if (kind < 30) {                             // a tap
            const eng::Vec2 p = Target(board);
            out.push_back({f, 0, eng::TouchPhase::Began, p});
            f += 1 + Pick(3);
            out.push_back({f, 0, eng::TouchPhase::Ended, p});
            return f;
        }
        if (kind < 40) {  // a button: OK, pause, the game-over controls
            static constexpr const char* kButtons[] = {
                "ButtonOK", "ButtonOK", "ButtonOK", "PauseButton", "Replay", "Scores", "Menu"};
            const eng::Vec2 p = ButtonAt(board, kButtons[Pick(std::size(kButtons))]);
            out.push_back({f, 0, eng::TouchPhase::Began, p});
            out.push_back({f + 1, 0, eng::TouchPhase::Ended, p});
            return f + 1;
        }
        // A drag or a scroll, perhaps with a second finger, perhaps cancelled.
        eng::Vec2 p =
            kind < 55 ? eng::Vec2{901.0f + Uniform(0, 122), Uniform(0, 768)} : Target(board);
        out.push_back({f, 0, eng::TouchPhase::Began, p});
        const int steps = 1 + Pick(12);
        const eng::Vec2 to =
            kind < 55 ? eng::Vec2{901.0f + Uniform(-60, 122), Uniform(-100, 868)} : Target(board);
        const bool second = Pick(8) == 0;
        const std::int64_t secondAt = f + 1 + Pick(steps);
        for (int s = 1; s <= steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            p = {p.x + (to.x - p.x) * t, p.y + (to.y - p.y) * t};
            out.push_back({f + s, 0, eng::TouchPhase::Moved, p});
        }
        f += steps + 1;
        // With a second finger down the system cancels touches more often (a palm, a
        // gesture of its own); either finger may be the one cancelled.
        eng::TouchPhase firstEnds =
            Pick(20) == 0 ? eng::TouchPhase::Cancelled : eng::TouchPhase::Ended;
        if (second) {
            const eng::Vec2 q = Target(board);
            out.push_back({secondAt, 1, eng::TouchPhase::Began, q});
            // Now and then the first finger lifts first, and the second becomes the
            // platform's first touch.
            const std::int64_t secondEnds = Pick(2) ? f + 2 : secondAt + 1;
            if (secondEnds > secondAt + 1)
                out.push_back({secondAt + 1, 1, eng::TouchPhase::Moved, Target(board)});
            out.push_back({secondEnds, 1,
                           Pick(4) == 0 ? eng::TouchPhase::Cancelled : eng::TouchPhase::Ended, q});
            if (Pick(4) == 0) firstEnds = eng::TouchPhase::Cancelled;
        }
        out.push_back({f, 0, firstEnds, p});
        return f + (second ? 2 : 0);
    }

    int Pick(std::size_t n) { return static_cast<int>(rng_() % n); }

  private:
    float Uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng_);
    }

    eng::Vec2 Target(const Board* board) {
        const int where = Pick(20);
        if (where == 0) {
            const float far = Pick(2) ? 1.5e10f : -1.5e10f;
            return Pick(2) ? eng::Vec2{far, Uniform(0, 768)} : eng::Vec2{Uniform(0, 1024), far};
        }
        if (where < 4) return {Uniform(-200, 1224), Uniform(-200, 968)};  // off the edges too
        if (where < 9 && board && !board->NewWord.empty()) {              // a dealt letter
            const int n = static_cast<int>(board->NewWord.size());
            const eng::Vec3 slot = board->FrameSlot(Pick(static_cast<std::size_t>(n)), n);
            const float half = 32 * board->View.dealtScale;
            return Planned(*board, {slot.x + half, slot.y + half});
        }
        if (where < 15 && board) {  // a cell's middle at the current scroll
            return Planned(*board, {64.0f * static_cast<float>(Pick(15)) + 64,
                                    64.0f * static_cast<float>(Pick(31)) + 64 +
                                        board->MovingOffset.y - board->View.lift});
        }
        return {Uniform(0, 1024), Uniform(0, 768)};
    }

    std::mt19937 rng_;
};

// Where the named button is, in planning units (its classic place when there is none).
eng::Vec2 ButtonAt(const Board* b, const char* name) {
    const eng::GameObject* o = eng::Find(name);
    if (!b || !o) return {824, 704};
    const eng::Vec3 at = o->transform().position();
    // The game-over controls are planned at the height they rise to.
    const bool control =
        std::string_view(name) != "ButtonOK" && std::string_view(name) != "PauseButton";
    return Planned(*b, {at.x, control ? b->View.controlsOnY : at.y});
}

// The planning units of a world point of the board on the screen in use.
eng::Vec2 Planned(const Board& b, eng::Vec2 world) {
    const Board::BoardView& v = b.View;
    return {(world.x - v.origin.x) * v.zoom * Gen::RatioX / planScaleX,
            (world.y - v.origin.y) * v.zoom * Gen::RatioY / planScaleY};
}

// Screens the games are played on: the reference shape, a dense tablet, a tall phone, a
// wide window and a tiny one, each now and then turned. The monkey plans in the
// 1024 x 768 reference units; each point is stretched to the screen's pixels as it is
// sent.
struct ScreenShape {
    int width;
    int height;
};
constexpr ScreenShape kScreens[] = {{1024, 768}, {1024, 768}, {2048, 1536},
                                    {600, 880},  {1280, 600}, {320, 240}};

void PlayOneGame(std::uint32_t seed) {
    ScreenShape screen = kScreens[(seed / 5) % std::size(kScreens)];
    harness::Harness h(screen.width, screen.height);
    float& sx = planScaleX;
    float& sy = planScaleY;
    sx = static_cast<float>(screen.width) / 1024.0f;
    sy = static_cast<float>(screen.height) / 768.0f;
    // Now and then the device is turned, whatever the fingers are doing.
    std::mt19937 turns(static_cast<std::mt19937::result_type>(seed * 7919u));
    First::startScene = "GameScene";
    const bool mouse = seed % 5 == 4;
    h.Start();
    eng::Random::Seed(seed);
    Monkey monkey(seed);
    std::vector<Event> script;
    std::int64_t busyUntil = 60;
    std::int64_t pausedFrames = 0;
    bool gameOver = false;
    bool inGame = false;
    bool mouseHeld = false;
    bool cancelledLastFrame = false;
    for (std::int64_t frame = 0; frame < kFramesPerGame; ++frame) {
        eng::GameObject* boardObj = eng::Find("Board");
        Board* board = boardObj ? boardObj->GetComponent<Board>() : nullptr;
        const Pause* pause = board ? board->PauseControl.get() : nullptr;
        // A player comes back from a pause: after a while, the next gesture resumes.
        pausedFrames = pause && pause->state == Pause::PauseState::IN_PAUSE ? pausedFrames + 1 : 0;
        if (frame >= busyUntil) {
            if (pausedFrames > 240) {
                const eng::Vec2 resume = ButtonAt(board, "PauseButton");
                script.push_back({frame, 0, eng::TouchPhase::Began, resume});
                script.push_back({frame + 1, 0, eng::TouchPhase::Ended, resume});
                busyUntil = frame + 2;
            } else {
                if (turns() % 150 == 0) {
                    h.Rotate();
                    std::swap(screen.width, screen.height);
                    sx = static_cast<float>(screen.width) / 1024.0f;
                    sy = static_cast<float>(screen.height) / 768.0f;
                }
                busyUntil = monkey.Plan(frame, board, script) + 1;
            }
            std::stable_sort(script.begin(), script.end(),
                             [](const Event& a, const Event& b) { return a.frame < b.frame; });
        }
        std::size_t used = 0;
        for (const Event& e : script) {
            if (e.frame > frame) break;
            ++used;
            const eng::Vec2 at{e.at.x * sx, e.at.y * sy};
            if (!mouse) {
                h.backend().QueueTouch(e.pointer, e.phase, at);
            } else if (e.pointer == 0) {
                const bool down = e.phase == eng::TouchPhase::Began;
                const bool up =
                    e.phase == eng::TouchPhase::Ended || e.phase == eng::TouchPhase::Cancelled;
                mouseHeld = down || (mouseHeld && !up);
                h.backend().QueueMouse(at, 0, down, up, mouseHeld);
            }
        }
        // A first finger cancelled last frame has let go of its letter, whatever the
        // other finger does, unless a new press starts in this one.
        bool began0 = false;
        bool cancelled0 = false;
        for (std::size_t i = 0; i < used; ++i) {
            began0 =
                began0 || (script[i].pointer == 0 && script[i].phase == eng::TouchPhase::Began);
            cancelled0 = cancelled0 ||
                         (script[i].pointer == 0 && script[i].phase == eng::TouchPhase::Cancelled);
        }
        const bool checkEmptyHand = !mouse && cancelledLastFrame && !began0;
        cancelledLastFrame = cancelled0;
        script.erase(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(used));
        if (mouse) Gen::usingmouse = true;

        h.Step();

        if (eng::Scenes::activeName() != "GameScene") {
            if (!inGame) continue;  // the start-up, before it loads the game
            // Only the end of a game leads elsewhere: the high-score scene after a new
            // best, or the Scores and Menu buttons of the game-over controls.
            ASSERT_TRUE(gameOver) << "seed " << seed << ": left the game at frame " << frame
                                  << " before it ended";
            return;
        }
        inGame = true;
        boardObj = eng::Find("Board");
        board = boardObj ? boardObj->GetComponent<Board>() : nullptr;
        if (!board) continue;
        const State s = board->state;
        gameOver = gameOver || s == State::GAMEOVERINIT || s == State::GAMEOVER ||
                   s == State::LOADHIGHSCORESWAIT || s == State::SLIDEONCONTROLS;
        if (checkEmptyHand) {
            ASSERT_EQ(board->SelectedObj.get(), nullptr)
                << "seed " << seed << ", frame " << frame
                << ": a cancelled touch's letter is still in the hand";
        }
        const std::string broken = Violation(*board, h.engine());
        ASSERT_EQ(broken, "") << "seed " << seed << " on " << screen.width << " x " << screen.height
                              << ", frame " << frame << ", state " << EnumName(s);
    }
    EXPECT_TRUE(gameOver) << "seed " << seed << ": no game over in " << kFramesPerGame << " frames";
}

class RandomTouchTest : public ::testing::TestWithParam<int> {};

TEST_P(RandomTouchTest, CellsAndTilesAgreeEveryFrameAndEveryGameEnds) {
    for (int g = 0; g < kGamesPerCase; ++g) {
        const auto seed = static_cast<std::uint32_t>(GetParam() * kGamesPerCase + g + 1);
        ASSERT_NO_FATAL_FAILURE(PlayOneGame(seed));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomTouchTest, ::testing::Range(0, kCases));

}  // namespace
