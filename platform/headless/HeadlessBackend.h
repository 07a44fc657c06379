// The deterministic backend: fixed 1/60 s frames, a settable screen, touches from a
// script, nothing drawn. Tests and `glyphery --headless` run the game on it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/core/TouchScript.h"
#include "platform/recording.h"

namespace eng {
class Engine;
}

namespace eng::headless {

class HeadlessBackend final : public Backend {
  public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    HeadlessBackend(int width = 1024, int height = 768);

    std::string_view name() const override { return "headless"; }
    // The game's screen: the whole screen set, but for a picture laid out for any shape
    // on a screen beyond 9:21 or 21:9, which gets the largest box of the nearer one (at
    // the screen's origin: positions stay the game's). A picture laid out for 4:3 only
    // is stretched over the whole screen here, as the classic space always was.
    int screenWidth() const override;
    int screenHeight() const override;
    int displayWidth() const override { return width_; }
    int displayHeight() const override { return height_; }
    ScreenInsets safeArea() const override { return safeArea_; }
    ScreenOrientation orientation() const override { return orientation_; }
    void SetResolution(int width, int height, bool fullScreen) override;
    const InputFrame& input() const override { return frame_; }
    double realtimeSinceStartup() const override { return realtime_; }
    void SetMasterVolume(float volume) override { masterVolume_ = volume; }
    void SetCursorVisible(bool visible) override { cursorVisible_ = visible; }
    void SetTargetFrameRate(int fps) override { targetFrameRate_ = fps; }
    // Nothing is opened here: the address is only recorded, for tests and scripted runs.
    bool OpenURL(const std::string& url) override {
        openedUrls_.push_back(url);
        return true;
    }
    // Full screen, the screen kept awake and vibrations are recorded, for tests; the
    // device vibrates only once a test gives it a motor.
    void RequestFullScreen() override { ++fullScreenRequests_; }
    void KeepScreenOn(bool on) override { screenKeptOn_ = on; }
    bool CanVibrate() const override { return canVibrate_; }
    void Vibrate(int milliseconds) override { vibrations_.push_back(milliseconds); }

    // Screen settings. SetScreen picks the orientation from the shape unless given.
    void SetScreen(int width, int height);
    void SetScreen(int width, int height, ScreenOrientation orientation);
    // Turns the device a quarter: width and height swap, the orientation follows (and
    // the safe area turns with it).
    void Rotate();
    // The edges a device's notch or home bar covers, in screen pixels.
    void SetSafeArea(ScreenInsets insets) { safeArea_ = insets; }

    // Touches: a script for whole runs, or single events for the next frame.
    void AddTouchEvents(const std::vector<TouchEvent>& events);
    void QueueTouch(int pointer, TouchPhase phase, Vec2 position);
    // A key that goes down in the next frame (Space also types a space, as a keyboard's).
    void QueueKey(Key key) {
        queuedKeys_[static_cast<std::size_t>(key)] = true;
        if (key == Key::Space) queuedTyped_ += ' ';
    }
    // A wheel turn and typed characters for the next frame.
    void QueueWheel(float notches) { queuedWheel_ += notches; }
    void QueueType(std::string_view text) { queuedTyped_ += text; }
    // Mouse state for the next frame (only read when the game uses the mouse source).
    void QueueMouse(Vec2 position, int button, bool down, bool up, bool held);

    // Runs one frame: builds its input, moves the HTTP transfers on, then steps the
    // engine by 1/60 s.
    void Step(Engine& engine);
    // The same for a frame of another length, as a display's frames come.
    void Step(Engine& engine, double seconds);
    // Runs one frame of a recording instead: its screen, its touches and keys, and the
    // time it lasted.
    void StepRecorded(Engine& engine, const RecordedFrame& frame);

    float masterVolume() const { return masterVolume_; }
    bool cursorVisible() const { return cursorVisible_; }
    int targetFrameRate() const { return targetFrameRate_; }
    int setResolutionCalls() const { return setResolutionCalls_; }
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    void ClearOpenedUrls() { openedUrls_.clear(); }
    int fullScreenRequests() const { return fullScreenRequests_; }
    bool screenKeptOn() const { return screenKeptOn_; }
    void SetCanVibrate(bool can) { canVibrate_ = can; }
    // Each vibration's length in ms, in order.
    const std::vector<int>& vibrations() const { return vibrations_; }
    void ClearVibrations() { vibrations_.clear(); }

  private:
    struct Finger {
        int pointer;
        Vec2 position;
        TouchPhase phase;
    };
    void BuildInput(std::int64_t frame);

    int width_;
    int height_;
    ScreenOrientation orientation_;
    ScreenInsets safeArea_{};
    InputFrame frame_{};
    double realtime_ = 0;
    float masterVolume_ = 1;
    bool cursorVisible_ = true;
    int targetFrameRate_ = -1;
    int setResolutionCalls_ = 0;
    std::vector<std::string> openedUrls_;
    int fullScreenRequests_ = 0;
    bool screenKeptOn_ = false;
    bool canVibrate_ = false;
    std::vector<int> vibrations_;

    double audioSamples_ = 0;  // owed to the mixer by recorded frames of any length

    std::vector<TouchEvent> script_;  // sorted by frame
    std::size_t scriptPos_ = 0;
    std::vector<TouchEvent> queued_;
    std::array<bool, kKeyCount> queuedKeys_{};
    float queuedWheel_ = 0;
    std::string queuedTyped_;
    std::vector<Finger> fingers_;  // in the order they went down
    bool mouseQueued_ = false;
    bool mouseOver_ = false;  // a mouse has been queued: it stays over the screen
    InputFrame mouse_{};
};

}  // namespace eng::headless
