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
enum class Key { Escape, Space, Enter, Backspace, Tab, Up, Down, Left, Right, PageUp, PageDown };
inline constexpr std::size_t kKeyCount = 11;
std::string_view EnumName(Key k);
// "escape", "space", "enter", "backspace", "tab", "up", "down", "left", "right",
// "pageup" or "pagedown" to its key; false for any other name.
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
    // A mouse is over the window (it has moved there and not left): buttons under it
    // may answer to it before a press.
    bool mouseOver = false;
    std::array<bool, 3> mouseHeld{};
    std::array<bool, 3> mouseWentDown{};
    std::array<bool, 3> mouseWentUp{};
    std::array<bool, kKeyCount> keyWentDown{};
    // Wheel and touchpad scrolling since the last frame, in notches (fractions from a
    // touchpad); positive when the wheel turns away from the player.
    float wheel = 0;
    // Characters typed since the last frame: capital letters, digits and space only.
    static constexpr std::size_t kMaxTyped = 16;
    std::array<char, kMaxTyped> typed{};
    std::size_t typedCount = 0;

    void AddTouch(const Touch& t) {
        if (touchCount < kMaxTouches) touches[touchCount++] = t;
    }
    void PressKey(Key k) { keyWentDown[static_cast<std::size_t>(k)] = true; }
    // Keeps c when it is one the game types (letters in either case, digits, space).
    void Type(char c) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        const bool typable = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
        if (typable && typedCount < kMaxTyped) typed[typedCount++] = c;
    }
};

namespace Input {
int touchCount();
Touch GetTouch(int index);
Vec2 mousePosition();
// True while a mouse is over the window.
bool mouseOver();
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
// True in the frame the key went down.
bool GetKeyDown(Key key);
// The wheel's turn in this frame, in notches; positive away from the player.
float wheel();
// What was typed in this frame, in order.
std::string_view typed();
}  // namespace Input

}  // namespace eng
