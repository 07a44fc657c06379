// The browser backend: a canvas with a WebGL 2 context drawn by the GL renderer, touches
// and the mouse as pointers, sound through Web Audio fed with the engine's mix, and the
// page's own frame clock (emscripten's main loop on requestAnimationFrame) stepping the
// engine. The game sees the canvas's box for its fit (eng::FitScreen): the whole canvas
// for a picture laid out for any shape, the largest 4:3 box for one laid out for 4:3.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/core/PointerQueue.h"
#include "platform/core/ScreenFit.h"
#include "platform/core/Watching.h"
#include "platform/gl/Geometry.h"
#include "platform/recording.h"

struct EmscriptenKeyboardEvent;
struct EmscriptenMouseEvent;
struct EmscriptenTouchEvent;
struct EmscriptenWheelEvent;
struct EmscriptenVisibilityChangeEvent;
struct EmscriptenFocusEvent;

namespace eng {
class Engine;
}

namespace eng::gl {
class GlRenderer;
}

namespace eng::web {

class WebBackend final : public Backend {
  public:
    // selector: the canvas, such as "#canvas". The page must keep it at the top-left of
    // the viewport (the pointer positions are the viewport's).
    explicit WebBackend(std::string selector);
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    // Makes the WebGL 2 context and the renderer and starts listening to the page.
    // False with the reason when the browser has no WebGL 2.
    bool Open(std::string* error);

    std::string_view name() const override { return "web"; }
    int screenWidth() const override;
    int screenHeight() const override;
    int displayWidth() const override { return drawableWidth_; }
    int displayHeight() const override { return drawableHeight_; }
    void SetFit(ScreenFit fit) override;
    // The page's env(safe-area-inset-*), in the game's screen pixels.
    ScreenInsets safeArea() const override;
    ScreenOrientation orientation() const override {
        return watched_.active ? watched_.orientation : orientation_;
    }
    // The page's size is the browser's; the game's own resolution calls change nothing.
    void SetResolution(int, int, bool) override {}
    const InputFrame& input() const override { return frame_; }
    double realtimeSinceStartup() const override;
    void SetMasterVolume(float volume) override { masterVolume_ = volume; }
    void SetCursorVisible(bool visible) override;
    void SetPointerHand(bool hand) override;
    // The browser paces frames to the display; the game's wish is noted only.
    void SetTargetFrameRate(int fps) override { targetFrameRate_ = fps; }
    // A new tab, which gets no hold on this page.
    bool OpenURL(const std::string& url) override;
    // The Fullscreen API (granted in a gesture only; none on an installed app that is
    // already full screen), the Screen Wake Lock, navigator.vibrate: each where the
    // browser has it.
    void RequestFullScreen() override;
    void KeepScreenOn(bool on) override;
    bool CanVibrate() const override;
    void Vibrate(int milliseconds) override;

    // Runs one frame: size, input, replies, the engine's frame, drawing, sound, saves.
    void Step(Engine& engine);

    // Watching a recorded game: from now on the page's touches, clicks, keys and wheel
    // reach nothing, and the game's screen is the recording's (this size until its
    // frames say otherwise), drawn scaled into the canvas.
    void Watch(const RecordedFrame& first);
    // One frame of the page while watching: the recording's frames due by now (none
    // before the player is given, as the game is still starting, and none while it is
    // paused), or, once it has ended, the game left to run on its own with no input,
    // at the player's speed. Then the drawing and the sound, as Step.
    // A frame with a resume mark is first handed to `resume`, which takes the saved game
    // up (true) and is followed by a frame of no time and no input in which the game
    // scene is swapped, or cannot (false, and the player is paused for good).
    void StepWatching(Engine& engine, RecordingPlayer* player,
                      bool (*resume)(const RecordedFrame&) = nullptr);

    void SetBackdrop(Color color);
    const gl::PixelBox& box() const { return box_; }

  private:
    void UpdateSize();
    void BuildInput();
    // The engine's frame done: drawing, the page's report, sound, saves.
    void EndFrame(Engine& engine, double startMs, double dt);
    void PumpAudio(double seconds);
    // Viewport pixels (CSS, y down) to the game's screen pixels (y up, in the box).
    Vec2 ToGame(double cssX, double cssY) const;
    bool InBox(double cssX, double cssY) const;
    int PointerForTouch(long identifier, bool create);
    void ReleaseTouch(long identifier);

    static int OnMouse(int type, const EmscriptenMouseEvent* event, void* self);
    static int OnTouch(int type, const EmscriptenTouchEvent* event, void* self);
    static int OnKey(int type, const EmscriptenKeyboardEvent* event, void* self);
    static int OnWheel(int type, const EmscriptenWheelEvent* event, void* self);
    static int OnVisibility(int type, const EmscriptenVisibilityChangeEvent* event, void* self);
    static int OnBlur(int type, const EmscriptenFocusEvent* event, void* self);

    std::string selector_;
    std::intptr_t context_ = 0;
    std::unique_ptr<gl::GlRenderer> renderer_;

    int drawableWidth_ = 0;
    int drawableHeight_ = 0;
    double pixelRatio_ = 1;
    gl::PixelBox box_{0, 0, 1024, 768};
    ScreenOrientation orientation_ = ScreenOrientation::LandscapeLeft;
    InputFrame frame_{};
    float masterVolume_ = 1;
    int targetFrameRate_ = -1;
    bool screenOn_ = false;
    bool canVibrate_ = false;

    double startMs_ = 0;
    double lastMs_ = 0;
    double stepMs_ = 0;
    double silentSamples_ = 0;
    std::vector<float> mix_;
    std::uint64_t writesSynced_ = 0;
    std::string reportedScene_;

    PointerQueue pointers_;
    // Touch identifiers of the page's fingers; their pointers count from 1, the mouse is 0.
    std::vector<std::pair<long, int>> touchIds_;
    std::array<bool, kKeyCount> keysDown_{};
    bool cursorVisible_ = true;
    bool pointerHand_ = false;
    bool mouseOver_ = false;  // the mouse moved over the picture last
    float wheel_ = 0;         // notches since the last frame
    std::string typed_;       // characters since the last frame
    Vec2 mouseGame_{};
    bool mouseHeld_ = false;

    WatchedScreen watched_;
};

// The data folder in IndexedDB: mounts it at `path`, loads what an earlier visit kept
// and then calls `ready` (the engine must not start before).
void MountSaves(const std::string& path, void (*ready)());
// Copies the data folder to IndexedDB. A sync asked for while one runs follows it, so
// only one runs at a time and the last state always lands.
void SyncSaves();

// Shows a one-line message over the page (no WebGL 2, for one).
void ShowMessage(const std::string& text);

}  // namespace eng::web
