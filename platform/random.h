// Uniform random numbers from one seedable source, the same on every platform.
#pragma once

#include <array>
#include <cstdint>

namespace eng::Random {

void Seed(std::uint64_t seed);
// The source's whole state: put back, the numbers drawn next are those that followed it.
using SourceState = std::array<std::uint64_t, 4>;
SourceState GetState();
void SetState(const SourceState& state);
// An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
int Range(int minInclusive, int maxExclusive);
// A float in [minInclusive, maxInclusive].
float Range(float minInclusive, float maxInclusive);
// A float in [0, 1].
float value();

}  // namespace eng::Random
