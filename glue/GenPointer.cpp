#include "glue/Gen.h"
#include "platform/input.h"

std::array<eng::Vec2, 2> Gen::cursor{};
std::int32_t Gen::down = 0;
std::array<bool, 2> Gen::presseddown{false, false};
std::array<bool, 2> Gen::pressedup{false, false};
bool Gen::usingmouse = false;

namespace {
// The finger each pointer follows, or -1 while it is free. A pointer stays with the
// finger that went down on it until that finger lifts or is cancelled, so a drag never
// passes to another finger.
std::array<int, 2> fingerOf{-1, -1};
}  // namespace

void Gen::ForgetFingers() {
    fingerOf = {-1, -1};
}

std::int32_t Gen::cursor_getpressed() {
    presseddown = {false, false};
    pressedup = {false, false};

    if (!usingmouse) {
        const int count = eng::Input::touchCount();
        for (int i = 0; i < 2; ++i) {
            const auto idx = static_cast<std::size_t>(i);
            const std::int32_t bit = 1 << i;
            if (fingerOf[idx] < 0) continue;
            int at = -1;
            for (int t = 0; t < count && at < 0; ++t)
                if (eng::Input::GetTouch(t).fingerId == fingerOf[idx]) at = t;
            if (at < 0 || eng::Input::GetTouch(at).phase == eng::TouchPhase::Began) {
                // Gone: lifted last frame, cancelled, or dropped by the platform (a
                // touch that begins under the same id is a new finger).
                fingerOf[idx] = -1;
                down &= ~bit;
                continue;
            }
            const eng::Touch t = eng::Input::GetTouch(at);
            cursor[idx] = t.position;
            down |= bit;
            if (t.phase == eng::TouchPhase::Ended) {
                pressedup[idx] = true;
                down &= ~bit;
                fingerOf[idx] = -1;
            }
            // A cancelled touch keeps its bit for its last frame and raises no edge.
        }
        // A new finger takes the first free pointer; with both taken it is not tracked.
        for (int t = 0; t < count; ++t) {
            const eng::Touch touch = eng::Input::GetTouch(t);
            if (touch.phase != eng::TouchPhase::Began) continue;
            if (touch.fingerId == fingerOf[0] || touch.fingerId == fingerOf[1]) continue;
            for (int i = 0; i < 2; ++i) {
                const auto idx = static_cast<std::size_t>(i);
                // A pointer released this frame keeps its edge to itself until the next.
                if (fingerOf[idx] >= 0 || pressedup[idx]) continue;
                fingerOf[idx] = touch.fingerId;
                cursor[idx] = touch.position;
                down |= 1 << i;
                presseddown[idx] = true;
                break;
            }
        }
        return down;
    }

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
