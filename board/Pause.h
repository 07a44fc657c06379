// The pause: a screen-space button that fades a full-screen overlay in, freezes game
// time and mutes all sound; pressing it again resumes. Lives on the overlay object,
// which also carries the overlay's Quad and the AudioSource with the pause sound.
#pragma once

#include <string_view>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/renderer.h"

// The pause button's hit area. The picture itself is drawn by the scene; this keeps the
// rectangle it covers in GUI reference units (1024 x 768, origin top-left, y down) and
// tests screen points (pixels, origin bottom-left, y up) against it, so the button
// follows the screen's size through Gen's ratios.
struct PauseButtonImage {
    eng::Rect guiRect{};
    bool enabled = true;

    // The rectangle in screen pixels, origin bottom-left: x and y are its lower-left corner.
    eng::Rect PixelRect() const;
    // True when the screen point lies on the button (lower and left edges included).
    bool HitTest(eng::Vec2 screenPoint) const;
};

class Pause final : public eng::Behaviour {
  public:
    enum class PauseState {
        IN_IDLE = 0,
        IN_PAUSEONINIT = 1,
        IN_PAUSE = 2,
        IN_PAUSEDEBOUNCE = 3,
        IN_PAUSEOFFINIT = 4,
        IN_PAUSEOFF = 5,
        IN_PAUSEOFFDEBOUNCE = 6,
    };

    PauseButtonImage PauseButton;
    PauseState state = PauseState::IN_PAUSEOFF;
    eng::Color FadeColor{0.5f, 0.5f, 0.5f, 0};

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

    // From the press that starts the fade-in until the fade-out has begun: the game
    // takes no touches meanwhile.
    bool Paused() const;

  private:
    void ShowFade();
    bool PressedAloneOnButton() const;

    eng::Ref<eng::Quad> overlay_;
};

std::string_view EnumName(Pause::PauseState s);
