// Where the game's picture sits on a display, for the backends that draw it.
#pragma once

#include "platform/screen.h"

namespace eng {

// A rectangle of display pixels, origin at the bottom-left.
struct ScreenBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenBox&) const = default;
};

// The narrowest and the widest shape the game lays itself out for whole.
inline constexpr int kTallestAspectW = 9, kTallestAspectH = 21;

// The picture's box on a width x height display for the fit: Classic gives the largest
// 4:3 box, Whole the whole display from 9:21 to 21:9 and outside that the largest box of
// the nearer of the two. The box is centred; a display within a pixel of the box's shape
// is used whole.
ScreenBox FitScreen(int width, int height, ScreenFit fit);

}  // namespace eng
