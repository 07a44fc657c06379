// The wobble that draws the eye to the menu's banner and to the more-games tiles: a
// damped swing, in degrees per step. Steps 0 to 59 are used; step 0 is at rest.
#pragma once

#include <array>
#include <cstdint>

#include "platform/audio.h"
#include "platform/time.h"

inline constexpr int kWobbleSteps = 60;

inline constexpr std::array<std::int32_t, 61> kWobbleTable{
    0, 4, 6, 8, 9, 9, 9, 7, 5, 3, 1, -1, -3, -4, -5, -6, -5, -4, -2, 0, 0,
    2, 4, 5, 6, 6, 6, 5, 4, 2, 1, 0, -1, -2, -3, -3, -3, -2, -1, 0,  0, 2,
    3, 4, 4, 4, 4, 3, 2, 2, 1, 0, 0, -1, -1, -1, -1, -1, 0,  0,  0};

// One animation step of a wobble: at rest, it starts (with the sound) once the game
// clock reaches `due`; wobbling, it moves on one step. True in the step that ends a
// wobble, when the caller sets its next `due`.
inline bool WobbleStep(std::int32_t& angle, float due, eng::AudioSource* sound) {
    if (angle == 0) {
        if (eng::Time::time() >= due) {
            if (sound) sound->Play();
            angle = 1;
        }
        return false;
    }
    if (++angle < kWobbleSteps) return false;
    angle = 0;
    return true;
}
