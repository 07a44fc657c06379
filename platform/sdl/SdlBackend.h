// The desktop backend: an SDL2 window with an OpenGL ES 3.0 context, touches and the
// mouse as pointers, and sound through an SDL audio device fed with the engine's mix.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/core/PointerQueue.h"
#include "platform/core/ScreenFit.h"
#include "platform/core/TouchScript.h"
#include "platform/core/Watching.h"
#include "platform/gl/Geometry.h"
#include "platform/recording.h"

struct SDL_Window;
struct SDL_Cursor;

namespace eng {
class Engine;
}

namespace eng::gl {
class GlRenderer;
}

namespace eng::sdl {

class SdlBackend final : public Backend {
  public:
    static constexpr double kFixedFrameSeconds = 1.0 / 60.0;

    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Opens the window (width x height window units), its GL context, the renderer and
    // the audio device. False with SDL's reason when there is no window to be had; a
    // missing audio device only costs the sound.
    bool Open(int width, int height, std::string* error);

    std::string_view name() const override { return "sdl"; }
    // The game's screen: the window's box for the game's fit (eng::FitScreen).
    int screenWidth() const override;
    int screenHeight() const override;
    int displayWidth() const override { return width_; }
    int displayHeight() const override { return height_; }
    void SetFit(ScreenFit fit) override;
    ScreenOrientation orientation() const override {
        return watched_.active ? watched_.orientation : orientation_;
    }
    // A desktop window has no insets; a recorded game brings its own.
    ScreenInsets safeArea() const override {
        return watched_.active ? watched_.insets : ScreenInsets{};
    }
    void SetResolution(int width, int height, bool fullScreen) override;
    const InputFrame& input() const override { return frame_; }
    double realtimeSinceStartup() const override;
    void SetMasterVolume(float volume) override { masterVolume_ = volume; }
    void SetCursorVisible(bool visible) override;
    void SetPointerHand(bool hand) override;
    void SetTargetFrameRate(int fps) override { targetFrameRate_ = fps; }
    void PrepareTexture(const TextureRef& texture, bool repeated) override;
    bool OpenURL(const std::string& url) override;

    // Scripted pointers replace the live mouse and touches for the whole run, and every
    // frame then lasts exactly 1/60 s of game time, so a run replays the same way.
    void UseTouchScript(const std::vector<TouchEvent>& events);
    // After drawing that frame (counted from 1), its pixels go to a PNG file. A run that
    // takes screenshots steps exactly 1/60 s a frame, its real-time clock included, so a
    // picture of frame N is the same on every run and every machine.
    void AddScreenshot(std::int64_t frame, std::string path);

    // Playing a recorded game in the window (--replay): the window's own mouse, touches
    // and keys reach nothing, and the game's screen is the recording's (this size until
    // its frames say otherwise), drawn scaled into the window.
    void Watch(const RecordedFrame& first);
    // One frame of it: the recorded frames due by the clock (a run that takes
    // screenshots plays exactly one a frame, so frame N's picture is the same on every
    // run), none before the player is given (the game still starting); a frame with a
    // resume mark goes to `resume` first, as WebBackend::StepWatching does. False once
    // the window has been closed.
    bool StepWatching(Engine& engine, RecordingPlayer* player,
                      bool (*resume)(const RecordedFrame&) = nullptr);

    // Runs one frame: window events, input, the engine's frame, drawing, sound. False
    // once the window has been closed.
    bool Step(Engine& engine);

    // F11: between a window and the desktop's full screen. Escape also leaves full
    // screen, and still reaches the game.
    void ToggleFullScreen();
    bool fullScreen() const { return fullScreen_; }

    bool closed() const { return closed_; }
    bool audioOpen() const { return audioDevice_ != 0; }
    // Seconds of processor time the last frame's engine step and drawing took (the
    // wait for the display excluded).
    double lastWorkSeconds() const { return lastWorkSeconds_; }
    // When the last frame went to the display: after its swap, before the wait that
    // holds the frame rate.
    std::chrono::steady_clock::time_point lastShown() const { return shown_; }
    // False when a screenshot could not be written.
    bool screenshotsOk() const { return screenshotsOk_; }
    const gl::GlRenderer* renderer() const { return renderer_.get(); }
    // The colour of the bars beside the game's picture on a window of another shape.
    void SetBackdrop(Color color);
    // Where the game's picture sits in the drawable, and the drawable's size.
    const gl::PixelBox& box() const { return box_; }
    int drawableWidth() const { return width_; }
    int drawableHeight() const { return height_; }

  private:
    void PollEvents();
    void KeyDown(std::int32_t sym);
    void UpdateSize();
    void BuildInput(std::int64_t frame);
    // The frame's time (the clock's, or 1/60 s in fixed steps); marks the frame's start.
    double FrameSeconds();
    // A frame's start in the window: its events, size, time (dt) and input, and the
    // transfers polled; false once the window is closed. cpu0 is this thread's CPU time
    // then, for EndFrame's share of work.
    bool BeginFrame(Engine& engine, double* dt, double* cpu0);
    // Drawing (the game's screen into the box), the screenshot of that frame number,
    // sound, and when shown the swap and the pacing.
    bool EndFrame(Engine& engine, const gl::PixelBox& box, int gameWidth, int gameHeight,
                  std::int64_t frame, double dt, double cpu0, bool show);
    void PumpAudio(double seconds);
    // Window units to drawable pixels (y down), and those to the game's screen pixels
    // (y up, inside the box, clamped to it).
    Vec2 WindowToDrawable(float x, float y) const;
    Vec2 DrawableToGame(float x, float y) const;
    bool InBox(float x, float y) const;
    int PointerForFinger(std::int64_t fingerId, bool create);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<gl::GlRenderer> renderer_;
    std::uint32_t audioDevice_ = 0;
    bool recording_ = false;  // the device is SDL's disk driver, which writes a file
    // What the disk driver is given: it waits for the game's sound rather than writing
    // silence when the game falls behind, so the file holds exactly what the game sent.
    struct Recorder;
    std::unique_ptr<Recorder> recorder_;
    std::uint64_t samplesSent_ = 0;  // to the recording
    std::size_t soundsLogged_ = 0;   // plays already named in the log
    bool heardYet_ = false;          // the game's first sound is in the log
    std::size_t QueuedSamples() const;
    void Queue(const float* samples, std::size_t n);
    bool sdlStarted_ = false;

    int width_ = 1024;  // the drawable
    int height_ = 768;
    gl::PixelBox box_{0, 0, 1024, 768};
    ScreenOrientation orientation_ = ScreenOrientation::LandscapeLeft;
    bool fullScreen_ = false;
    InputFrame frame_{};
    float masterVolume_ = 1;
    int targetFrameRate_ = -1;
    bool closed_ = false;
    std::uint64_t frameStart_ = 0;
    WatchedScreen watched_;

    std::uint64_t startCounter_ = 0;
    std::uint64_t lastCounter_ = 0;
    double lastWorkSeconds_ = 0;
    std::chrono::steady_clock::time_point shown_{};
    bool heldBack_ = false;  // the last frame was not shown: its scene was new
    double silentSamples_ = 0;
    std::vector<float> mix_;

    bool scripted_ = false;
    // Every frame lasts kFixedFrameSeconds, whatever the wall clock says.
    bool fixedStep_ = false;
    double fixedClock_ = 0;
    std::vector<TouchEvent> script_;
    std::size_t scriptPos_ = 0;
    PointerQueue pointers_;
    // Touch-screen fingers by SDL finger id; their pointers count from 1, the mouse is 0.
    std::vector<std::pair<std::int64_t, int>> touchIds_;
    Vec2 mousePixels_{};
    bool mouseHeld_ = false;
    std::array<bool, kKeyCount> keysDown_{};  // since the last frame
    bool mouseOver_ = false;                  // the mouse moved over the picture last
    SDL_Cursor* handCursor_ = nullptr;
    SDL_Cursor* arrowCursor_ = nullptr;
    float wheel_ = 0;    // notches since the last frame
    std::string typed_;  // characters since the last frame

    std::vector<std::pair<std::int64_t, std::string>> screenshots_;
    std::vector<std::uint8_t> pixels_;
    bool screenshotsOk_ = true;
};

}  // namespace eng::sdl
