// The frame clock on the fixed headless step, the time scale, the random source, and the
// float rounding the game's course depends on.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "platform/math.h"
#include "platform/random.h"
#include "platform/time.h"
#include "tests/harness/Harness.h"

namespace {

// q * q = 1 + 2^-11 + 2^-24 lies halfway between two floats: rounded apart, q * q and
// -q * q cancel to 0; a multiply fused with the add keeps the 2^-24 (or its negative).
// A build that fuses (GCC's default on arm64, or with FMA enabled) lays the game out
// and picks letters by a last bit otherwise than the page does, so its replays of the
// page's games could end elsewhere.
TEST(FloatRounding, EveryProductOfTheTransformsIsRoundedBeforeItIsSummed) {
    volatile float input = 1.0f + 1.0f / 4096;
    const float q = input;
    eng::Mat4 m;
    m.at(0, 0) = q;
    m.at(0, 1) = -q;
    EXPECT_EQ(m.MultiplyPoint({q, q, 0}).x, 0.0f);
    EXPECT_EQ(m.MultiplyVector({q, q, 0}).x, 0.0f);
    eng::Mat4 column;
    column.at(0, 0) = q;
    column.at(1, 0) = q;
    EXPECT_EQ((m * column).at(0, 0), 0.0f);
    volatile float a = q, b = -q;
    const float product = a * q;
    EXPECT_EQ(b * q + product, 0.0f) << "this build fuses a multiply with an add";
}

// The time is compared with exact equality, so the clock must land on the tick and not collect
// rounding error from adding 1/60 again and again. The last check covers 60 + 36000 = 36060
// frames, and 36060 / 60 = 601.
TEST(Clock, ThirtyFixedFramesAreExactlyHalfASecond) {
    harness::Harness h;
    h.Step(30);
    EXPECT_EQ(h.engine().time(), 0.5);
    EXPECT_EQ(eng::Time::time(), 0.5f);
    EXPECT_EQ(eng::Time::frameCount(), 30);
    h.Step(30);
    EXPECT_EQ(h.engine().time(), 1.0);
    h.Step(60 * 60 * 10);  // ten minutes later still on the tick
    EXPECT_EQ(h.engine().time(), 601.0);
    EXPECT_FLOAT_EQ(eng::Time::deltaTime(), 1.0f / 60);
}

// The first 30 frames give 0.5 s at full scale. The next 60 count half each, adding 0.5 s of game
// time but a full second of real time, hence 1.0 against 1.5.
TEST(Clock, TimeScaleScalesGameTimeButNotRealTime) {
    harness::Harness h;
    h.Step(30);
    eng::Time::SetTimeScale(0.5f);
    EXPECT_EQ(eng::Time::timeScale(), 0.5f);
    h.Step(60);
    EXPECT_EQ(h.engine().time(), 1.0);
    EXPECT_FLOAT_EQ(eng::Time::deltaTime(), 1.0f / 120);
    EXPECT_FLOAT_EQ(eng::Time::unscaledDeltaTime(), 1.0f / 60);
    EXPECT_FLOAT_EQ(eng::Time::realtimeSinceStartup(), 1.5f);
}

// Frames still count and real time still runs at scale zero: 10 + 100 frames make 110, and 110 /
// 60 is about 1.83 s, just over the 1.8 checked.
TEST(Clock, TimeScaleZeroStopsGameTimeAndFrameTime) {
    harness::Harness h;
    h.Step(10);
    const double before = h.engine().time();
    eng::Time::SetTimeScale(0);
    h.Step(100);
    EXPECT_EQ(h.engine().time(), before);
    EXPECT_EQ(eng::Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(eng::Time::unscaledDeltaTime(), 1.0f / 60);
    EXPECT_EQ(eng::Time::frameCount(), 110);
    EXPECT_GT(eng::Time::realtimeSinceStartup(), 1.8f);
}

// The setter itself clamps, since the scale reads back as 0 before any frame is stepped. Game time
// therefore cannot run backwards.
TEST(Clock, NegativeTimeScaleIsTakenAsZero) {
    harness::Harness h;
    eng::Time::SetTimeScale(-1);
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    h.Step(5);
    EXPECT_EQ(h.engine().time(), 0.0);
}

// ---- random ------------------------------------------------------------------------------

std::vector<int> Draw(std::uint64_t seed, int n) {
    eng::Random::Seed(seed);
    std::vector<int> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(eng::Random::Range(0, 1000000));
    return out;
}

TEST(RandomSource, SameSeedGivesTheSameSequence) {
    // C++ leaves the order of these two calls open, which does no harm because each one reseeds
    // before drawing.
    EXPECT_EQ(Draw(42, 200), Draw(42, 200));
    EXPECT_NE(Draw(42, 200), Draw(43, 200));
    // Floats follow the seed too.
    eng::Random::Seed(7);
    const float a = eng::Random::value();
    eng::Random::Seed(7);
    EXPECT_EQ(eng::Random::value(), a);
}

TEST(RandomSource, IntegerRangeIncludesItsMinimumAndExcludesItsMaximum) {
    struct Case {
        int lo, hi;
    };
    // The ranges cover positive, negative, across zero, two values and a single value.
    const Case cases[] = {{3, 7}, {-5, -2}, {-2, 3}, {0, 2}, {10, 11}};
    eng::Random::Seed(1);
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = eng::Random::Range(c.lo, c.hi);
            ASSERT_GE(v, c.lo) << c.lo << ".." << c.hi;
            ASSERT_LT(v, c.hi) << c.lo << ".." << c.hi;
            seen.insert(v);
        }
        // With at most five values in a range, 2000 draws should hit each of them, so a set of hi
        // - lo values shows none is left out. For -2..3 that is -2, -1, 0, 1 and 2.
        EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo) << c.lo << ".." << c.hi;
    }
}

// The first argument comes back even when the bounds are reversed: 5..2 gives 5, not 2.
TEST(RandomSource, EmptyRangeGivesItsMinimum) {
    EXPECT_EQ(eng::Random::Range(5, 5), 5);
    EXPECT_EQ(eng::Random::Range(5, 2), 5);
    EXPECT_EQ(eng::Random::Range(-3, -3), -3);
}

// The width here is 2^32 - 1, which does not fit in an int, so a plain int subtraction of the
// bounds would overflow.
TEST(RandomSource, WidestIntegerRangeStaysInside) {
    eng::Random::Seed(3);
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        const int v = eng::Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative);
    EXPECT_TRUE(positive);
}

TEST(RandomSource, FloatsStayWithinTheirInclusiveRange) {
    eng::Random::Seed(9);
    for (int i = 0; i < 5000; ++i) {
        const float v = eng::Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        // Float arguments pick the overload whose upper end may be returned, unlike the integer
        // one.
        const float r = eng::Random::Range(-2.5f, 4.0f);
        ASSERT_GE(r, -2.5f);
        ASSERT_LE(r, 4.0f);
    }
    EXPECT_EQ(eng::Random::Range(1.5f, 1.5f), 1.5f);
}

}  // namespace
