// A recorded game played back by a backend with a display of its own (the window, the
// page): what the two share of it.
#pragma once

#include <algorithm>

#include "platform/core/ScreenFit.h"
#include "platform/input.h"
#include "platform/recording.h"
#include "platform/screen.h"

namespace eng {

class Engine;

// The screen a recorded game is played back on: the recording's, as the headless
// backend that proved it had, drawn scaled into the display.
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

// How one display frame of watching plays the recording.
struct WatchStep {
    RecordingPlayer* player = nullptr;  // none: the game runs on by the display's clock
    // Takes a continued game up at its resume mark; false pauses the player there.
    bool (*resume)(const RecordedFrame&) = nullptr;
    double seconds = 0;      // the display frame's
    bool fixedStep = false;  // one recorded frame a display frame (pictures of each)
};

// Plays the recorded frames due in this display frame, each on its own screen (into
// `screen`) and with its own input (into `input`, the frame the backend gives the
// engine, empty again afterwards); what the display's user pressed is never played.
// After the end the game goes on at the player's speed with no input, as it was left.
void PlayWatched(Engine& engine, const WatchStep& step, WatchedScreen& screen, InputFrame& input);

}  // namespace eng
