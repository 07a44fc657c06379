// The counted point transfers: bonus into win, win into score, in steps of 50, 20 and 10
// 0.07 s apart, with a one-second rest after the last step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/BonusPanel.h"
#include "board/Score.h"
#include "board/WinPanel.h"
#include "platform/audio.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "tests/board/IdleBoard.h"
#include "tests/harness/Harness.h"

namespace {

enum class Which { Bonus, Win };

struct TransferCase {
    Which which;
    int amount;
    // The products must add up to amount: 22 x 50 + 6 x 20 + 3 x 10 = 1250.
    std::vector<std::pair<int, int>> runs;  // (step, how many) in order
};

// The prefix keeps test names unique, since 1250 and 40 are each used for both transfers.
std::string Name(const TransferCase& c) {
    return std::string(c.which == Which::Bonus ? "Bonus" : "Win") + std::to_string(c.amount);
}
void PrintTo(const TransferCase& c, std::ostream* os) {
    *os << Name(c);
}

// Counts since the last ClearHistory, so sounds from starting the scene are left out.
int Count(std::string_view clip) {
    const auto& hist = eng::AudioOut::history();
    return static_cast<int>(
        std::count_if(hist.begin(), hist.end(), [&](const auto& r) { return r.clip == clip; }));
}

class TransferTest : public ::testing::TestWithParam<TransferCase> {
  protected:
    void SetUp() override {
        board = StartIdleBoard(h);
        board->Timer1 = 0;
        BonusPanel::BonusSet(0);
        // WinAdj changes the total by a difference, so taking away the current value brings it to
        // zero.
        WinPanel::WinAdj(-WinPanel::WinGet());
        Score::Setscore(0);
        eng::AudioOut::ClearHistory();
    }

    harness::Harness h;
    Board* board = nullptr;
};

// With the board idle, the test itself calls the transfer once a frame and works out each step
// from the drop in the source counter.
TEST_P(TransferTest, MovesThePointsInCountedSteps) {
    const TransferCase& c = GetParam();
    const bool bonus = c.which == Which::Bonus;
    if (bonus)
        BonusPanel::BonusSet(c.amount);
    else
        WinPanel::WinAdj(c.amount);
    auto source = [&] { return bonus ? BonusPanel::BonusGet() : WinPanel::WinGet(); };
    auto target = [&] { return bonus ? WinPanel::WinGet() : Score::Getscore(); };
    auto transfer = [&] { return bonus ? board->BonusTransfer() : board->WinTransfer(); };

    std::vector<int> steps;
    std::vector<float> times;
    int frames = 0;
    // A call that returns false without moving points is just waiting for its time. The step is
    // recorded only after a false return, so points moved by the final call would be missing from
    // steps.
    while (true) {
        const int before = source();
        if (transfer()) break;
        if (source() != before) {
            steps.push_back(before - source());
            times.push_back(eng::Time::time());
            EXPECT_EQ(target(), c.amount - source()) << "what leaves one counter reaches the other";
        }
        h.Step();
        // Ends the test if the transfer never reports that it is done.
        ASSERT_LT(++frames, 2000);
    }
    const float done = eng::Time::time();

    std::vector<int> expected;
    for (const auto& [step, n] : c.runs)
        expected.insert(expected.end(), static_cast<std::size_t>(n), step);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(source(), 0);
    EXPECT_EQ(target(), c.amount);
    EXPECT_EQ(Count("txfer"), static_cast<int>(expected.size()));
    EXPECT_EQ(Count("scoredone"), 1);

    // Steps 0.07 s apart, on the first frame that reaches that time.
    for (std::size_t i = 1; i < times.size(); ++i) {
        // At 60 frames a second 0.07 s is 4.2 frames, so each step lands on the fifth frame, about
        // 0.083 s after the last. The small allowance covers float rounding.
        EXPECT_GE(times[i] - times[i - 1], 0.07f - 1e-4f) << i;
        EXPECT_LT(times[i] - times[i - 1], 0.07f + 1 / 60.0f) << i;
    }
    // Calling back() on an empty vector is undefined, so this has to stop the test first.
    ASSERT_FALSE(times.empty());
    EXPECT_GE(done - times.back(), 1 - 1e-4f) << "a second's rest after the last step";
    EXPECT_LT(done - times.back(), 1 + 1 / 60.0f);
}

// The amounts sit around the changes of step. 200 takes one 50, then 150 goes down by twenties to
// 30, and tens finish it. A 20 is still taken at 50, but 40 goes in tens from the start.
INSTANTIATE_TEST_SUITE_P(
    Amounts, TransferTest,
    ::testing::Values(TransferCase{Which::Bonus, 1250, {{50, 22}, {20, 6}, {10, 3}}},
                      TransferCase{Which::Win, 1250, {{50, 22}, {20, 6}, {10, 3}}},
                      TransferCase{Which::Win, 40, {{10, 4}}},
                      TransferCase{Which::Bonus, 40, {{10, 4}}},
                      TransferCase{Which::Win, 200, {{50, 1}, {20, 6}, {10, 3}}},
                      TransferCase{Which::Bonus, 10, {{10, 1}}}),
    [](const auto& info) { return Name(info.param); });

// No frame is stepped between the calls, so neither the step delay nor the one-second rest may
// apply when there is nothing to move. As a TEST_F it has no parameter, so SetUp must not call
// GetParam.
TEST_F(TransferTest, AnEmptySourceIsDoneAtOnce) {
    EXPECT_TRUE(board->BonusTransfer());
    EXPECT_TRUE(board->WinTransfer());
    EXPECT_EQ(Count("txfer"), 0);
    EXPECT_EQ(Score::Getscore(), 0);
}

}  // namespace
