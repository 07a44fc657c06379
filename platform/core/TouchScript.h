// Touch scripts: a run's touches, key presses, wheel turns and typing, frame by frame,
// as text. The headless backend plays them; the desktop backend plays them too, into a
// real window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"

namespace eng {

// One line of a touch script: at the start of `frame` (counted from 1), pointer
// `pointer` is in `phase` at (x, y) screen pixels, y up; or, for a key line, `key` goes
// down in that frame; or the wheel turns by `wheel` notches; or `typed` is typed
// (pointer, phase and position then mean nothing).
struct TouchEvent {
    std::int64_t frame = 0;
    int pointer = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{};
    std::optional<Key> key;
    float wheel = 0;
    std::string typed;
};

// Parses "frame pointer phase x y" lines (phase: began, moved, stationary, ended,
// cancelled), "frame key NAME" lines (NAME as ParseKeyName takes it; space also types a
// space), "frame wheel N" lines (N notches, positive away from the player) and
// "frame type TEXT" lines (letters and digits). Blank lines and lines starting with '#'
// are skipped. On a bad line, returns false with "line N: reason" in *error.
bool ParseTouchScript(std::string_view text, std::vector<TouchEvent>& out, std::string* error);

}  // namespace eng
