// The wobble that draws the eye to the menu's banner and to the more-games tiles: a
// damped swing, in degrees per step. Steps 0 to 59 are used; step 0 is at rest.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kWobbleSteps = 60;

inline constexpr std::array<std::int32_t, 61> kWobbleTable{
    0, 4, 6, 8, 9, 9, 9, 7, 5, 3, 1, -1, -3, -4, -5, -6, -5, -4, -2, 0, 0,
    2, 4, 5, 6, 6, 6, 5, 4, 2, 1, 0, -1, -2, -3, -3, -3, -2, -1, 0,  0, 2,
    3, 4, 4, 4, 4, 3, 2, 2, 1, 0, 0, -1, -1, -1, -1, -1, 0,  0,  0};
