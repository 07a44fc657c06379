// The pause: a screen-space button that fades a full-screen overlay in, freezes game
// time and hushes the game's sound under a quiet bed of music; pressing it again resumes. Lives on
// the overlay object, which also carries the overlay's Quad and the AudioSource with the pause
// sound. Escape does what a press on the button does, and also takes back a pause that is still
// fading in.
#pragma once

#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/renderer.h"
#include "platform/text.h"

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
    // The pause button's picture, hidden while the pause is not available.
    eng::Ref<eng::GameObject> ButtonPicture;
    // What shows over the overlay while paused (the word, the resume control): its
    // pictures and labels fade with the overlay.
    eng::Ref<eng::GameObject> PausedDisplay;
    // Hidden from the press that pauses until the fade-out is over (the grid's letters,
    // the dealt letters), so a pause gives no time to think over the board.
    std::vector<eng::Ref<eng::GameObject>> HiddenWhilePaused;
    // The quiet music under the pause, from the moment the game is hushed until it resumes,
    // at the music volume.
    eng::AudioClipRef PauseBed;

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

    // From the press that starts the fade-in until the fade-out has begun: the game
    // takes no touches meanwhile.
    bool Paused() const;

    // The pause button comes and goes with the turn: at game over there is nothing to
    // pause. Taking it away during a pause resumes the game, so nothing stays frozen.
    void SetAvailable(bool available);

  private:
    void ShowFade();
    void HideBoard(bool hide);
    bool PressedAloneOnButton() const;
    bool EscapePressed() const;
    void StartPause();
    void Resume();
    void Hush(bool hushed);

    eng::Ref<eng::Quad> overlay_;
    eng::Ref<eng::AudioSource> bed_;
    // The paused display's parts and their own colours, gathered on the first frame.
    std::vector<eng::Ref<eng::Quad>> fadeQuads_;
    std::vector<eng::Color> fadeQuadColours_;
    std::vector<eng::Ref<eng::TextLabel>> fadeLabels_;
    std::vector<eng::Color> fadeLabelColours_;
};

std::string_view EnumName(Pause::PauseState s);
