// Where the game's picture sits on a display, for the backends that draw it.
#pragma once

#include <algorithm>

#include "platform/recording.h"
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

// The screen a recorded game is played back on by a backend with a display of its own
// (the window, the page): the recording's, as the headless backend that proved it had,
// drawn scaled into the display.
struct WatchedScreen {
    bool active = false;
    int width = 1, height = 1;
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    ScreenInsets insets{};

    void Take(const RecordedFrame& frame) {
        active = true;
        width = std::max(1, frame.width);
        height = std::max(1, frame.height);
        orientation = frame.orientation;
        insets = frame.insets;
    }
    // The game's screen for the fit: a classic-only scene takes the recorded screen as
    // it is, as the headless backend does.
    ScreenBox Fitted(ScreenFit fit) const {
        return fit == ScreenFit::Classic ? ScreenBox{0, 0, width, height}
                                         : FitScreen(width, height, fit);
    }
};

}  // namespace eng
