// Touches and the mouse, as the backend saw them at the start of the frame.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };
std::string_view EnumName(TouchPhase p);

// The keys the game reads. Each is reported in the frame it went down; a key held down
// does not repeat.
enum class Key { Escape, Space, Enter };
inline constexpr std::size_t kKeyCount = 3;
std::string_view EnumName(Key k);
// "escape", "space" or "enter" to its key; false for any other name.
bool ParseKeyName(std::string_view name, Key& out);

struct Touch {
    int fingerId = 0;
    Vec2 position{};  // screen pixels, origin at the bottom-left, y up
    TouchPhase phase = TouchPhase::Began;
};

// One frame of input. Touches are listed in the order the platform keeps them; an
// ended or cancelled touch is listed in the frame it ended and gone after that.
struct InputFrame {
    static constexpr std::size_t kMaxTouches = 10;
    std::array<Touch, kMaxTouches> touches{};
    std::size_t touchCount = 0;

    Vec2 mousePosition{};
    std::array<bool, 3> mouseHeld{};
    std::array<bool, 3> mouseWentDown{};
    std::array<bool, 3> mouseWentUp{};
    std::array<bool, kKeyCount> keyWentDown{};

    void AddTouch(const Touch& t) {
        if (touchCount < kMaxTouches) touches[touchCount++] = t;
    }
    void PressKey(Key k) { keyWentDown[static_cast<std::size_t>(k)] = true; }
};

namespace Input {
int touchCount();
Touch GetTouch(int index);
Vec2 mousePosition();
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
// True in the frame the key went down.
bool GetKeyDown(Key key);
}  // namespace Input

}  // namespace eng
