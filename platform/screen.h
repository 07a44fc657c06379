// The screen: its size in pixels and orientation, full screen, and keeping it awake.
#pragma once

#include <string_view>

namespace eng {

enum class ScreenOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
};

std::string_view EnumName(ScreenOrientation o);

// How much of each edge of the game's screen the device itself covers (a notch, rounded
// corners, a home bar), in the game's screen pixels. Nothing the player must read or
// press belongs there; a backdrop or the board may run under it.
struct ScreenInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ScreenInsets&) const = default;
};

// How the game's picture sits on the display.
enum class ScreenFit {
    // The largest 4:3 box of the display, centred (a picture laid out for 4:3 only).
    Classic,
    // The whole display, for a picture that lays itself out for any shape from 9:21 to
    // 21:9; a display outside that range keeps the largest box of the nearest shape.
    Whole,
};

namespace Screen {
// The game's screen: the part of the display the picture is drawn in (see ScreenFit).
int width();
int height();
ScreenOrientation orientation();
void SetResolution(int width, int height, bool fullScreen);
// The whole display (window, canvas) in the same pixels; equal to the game's screen
// unless the picture is boxed.
int displayWidth();
int displayHeight();
ScreenFit fit();
// Takes effect at once: width() and height() answer for the new fit on return. The
// caller is the one laying the game out, so no orientation change is reported for it.
void SetFit(ScreenFit fit);
ScreenInsets safeArea();
// Asks for the whole screen where the platform leaves that to the game (a browser: only
// during a player's tap or key). A refusal, or the player leaving it later, is no error.
void RequestFullScreen();
// While on, the display does not dim or lock for want of touches (a game in progress).
// May be set every frame: the backends act on a change only.
void KeepAwake(bool on);
}  // namespace Screen

}  // namespace eng
