/*
 * Polls the touches, or the mouse when usingmouse is set, and turns them into the state of two
 * pointers. The press and release flags are cleared at the start of each call and so describe one
 * frame, while down keeps its bits from call to call.
 */
#include "glue/Gen.h"
#include "platform/input.h"

std::array<eng::Vec2, 2> Gen::cursor{};
std::int32_t Gen::down = 0;
std::array<bool, 2> Gen::presseddown{false, false};
std::array<bool, 2> Gen::pressedup{false, false};
bool Gen::usingmouse = false;

std::int32_t Gen::cursor_getpressed() {
    presseddown = {false, false};
    pressedup = {false, false};

    if (!usingmouse) {
        const int count = eng::Input::touchCount();
        for (int i = 0; i < 2; ++i) {
            const auto idx = static_cast<std::size_t>(i);
            const std::int32_t bit = 1 << i;
            if (count > i) {
                const eng::Touch t = eng::Input::GetTouch(i);
                cursor[idx] = t.position;
                // Set for every phase and taken back on Ended, so in the release frame pressedup
                // is true and the bit is already gone. Two held fingers give 1 | 2 = 3.
                down |= bit;
                if (t.phase == eng::TouchPhase::Began) {
                    presseddown[idx] = true;
                } else if (t.phase == eng::TouchPhase::Ended) {
                    pressedup[idx] = true;
                    down &= ~bit;
                }
            } else {
                // A touch no longer in the list must not stay held.
                down &= ~bit;
            }
        }
        return down;
    }

    // With the mouse, down changes only when a button goes down or up; in between, the bit from an
    // earlier call stands for the held button.
    cursor[0] = eng::Input::mousePosition();
    if (eng::Input::GetMouseButtonDown(0)) {
        presseddown[0] = true;
        down |= 1;
    } else if (eng::Input::GetMouseButtonUp(0)) {
        pressedup[0] = true;
        down &= ~1;
    }
    if (eng::Input::GetMouseButtonDown(1)) {
        cursor[1] = eng::Input::mousePosition();
        down |= 2;
        presseddown[1] = true;
    } else if (eng::Input::GetMouseButtonUp(1)) {
        cursor[1] = {0, 0};
        down &= ~2;
    }
    return down;
}
