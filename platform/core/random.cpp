// xoshiro256** seeded through splitmix64, with Lemire's unbiased bounded draw: the same
// sequence for the same seed on every compiler and standard library.
#include "platform/random.h"

#include <array>

namespace eng::Random {
namespace {

// Advances the caller's x by a fixed step and returns a scrambled copy, so repeated calls give a
// series of values.
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// k must be 1 to 63, as 0 would shift right by the full 64 bits, which is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

struct State {
    std::array<std::uint64_t, 4> s{};
    // Without a call to Seed() the program still starts from a fixed sequence, that of seed 0.
    State() { Reseed(0); }
    void Reseed(std::uint64_t seed) {
        // seed is a local copy that moves on with each call. The four words come out distinct, so
        // the state can't be all zero, from which the generator would never leave.
        for (auto& w : s) w = SplitMix(seed);
    }
    std::uint64_t Next() {
        const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
        // Taken before s[1] changes; the order of these steps defines the sequence.
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
    std::uint32_t Next32() { return static_cast<std::uint32_t>(Next() >> 32); }
    // Multiplies a 32-bit draw by range and keeps the high half. For range 6, a draw of 0xC0000000
    // gives 4.
    std::uint32_t Below(std::uint32_t range) {
        std::uint64_t m = static_cast<std::uint64_t>(Next32()) * range;
        auto low = static_cast<std::uint32_t>(m);
        if (low < range) {
            // This is 2^32 mod range, 4 for range 6; redrawing below it makes each result equally
            // likely. The costly remainder is worked out only when low is small enough to matter.
            const std::uint32_t threshold = (0u - range) % range;
            while (low < threshold) {
                m = static_cast<std::uint64_t>(Next32()) * range;
                low = static_cast<std::uint32_t>(m);
            }
        }
        return static_cast<std::uint32_t>(m >> 32);
    }
};

State& S() {
    static State state;
    return state;
}

}  // namespace

void Seed(std::uint64_t seed) {
    S().Reseed(seed);
}

SourceState GetState() {
    return S().s;
}

void SetState(const SourceState& state) {
    // All zeros is the one state xoshiro never leaves; it comes only from a damaged save.
    if (state == SourceState{}) {
        S().Reseed(0);
        return;
    }
    S().s = state;
}

int Range(int minInclusive, int maxExclusive) {
    // An empty range uses up no draw, so the sequence doesn't move on.
    if (maxExclusive <= minInclusive) return minInclusive;
    // The difference may exceed an int, so it is taken in 64 bits; it always fits 32 unsigned
    // bits.
    const auto span =
        static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + S().Below(span));
}

float value() {
    // 24 bits fit a float exactly, and dividing by 2^24 - 1 lets both 0 and 1 occur.
    return static_cast<float>(S().Next32() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace eng::Random
