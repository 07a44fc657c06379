#include "platform/headless/HeadlessBackend.h"

#include <algorithm>
#include <cmath>

#include "platform/audio.h"
#include "platform/core/ScreenFit.h"
#include "platform/engine.h"
#include "platform/http_client.h"
#include "platform/log.h"

namespace eng::headless {
namespace {

// A square screen counts as landscape.
ScreenOrientation FromShape(int w, int h) {
    return w >= h ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

}  // namespace

HeadlessBackend::HeadlessBackend(int width, int height)
    : width_(width), height_(height), orientation_(FromShape(width, height)) {}

int HeadlessBackend::screenWidth() const {
    return fit_ == ScreenFit::Classic ? width_ : FitScreen(width_, height_, fit_).width;
}

int HeadlessBackend::screenHeight() const {
    return fit_ == ScreenFit::Classic ? height_ : FitScreen(width_, height_, fit_).height;
}

void HeadlessBackend::SetResolution(int width, int height, bool fullScreen) {
    (void)fullScreen;
    ++setResolutionCalls_;
    // The game hands back the size of its box; that is no new screen.
    if (width == screenWidth() && height == screenHeight()) return;
    if (width > 0 && height > 0) {
        width_ = width;
        height_ = height;
    }
}

void HeadlessBackend::SetScreen(int width, int height) {
    SetScreen(width, height, FromShape(width, height));
}

void HeadlessBackend::SetScreen(int width, int height, ScreenOrientation orientation) {
    width_ = width;
    height_ = height;
    orientation_ = orientation;
}

void HeadlessBackend::Rotate() {
    std::swap(width_, height_);
    switch (orientation_) {
        case ScreenOrientation::LandscapeLeft:
        case ScreenOrientation::LandscapeRight:
            orientation_ = ScreenOrientation::Portrait;
            break;
        default:
            orientation_ = ScreenOrientation::LandscapeLeft;
            break;
    }
    // Turned sideways, the top edge (a phone's notch) goes to the left; turned back, it
    // comes back to the top.
    const ScreenInsets a = safeArea_;
    safeArea_ = orientation_ == ScreenOrientation::Portrait
                    ? ScreenInsets{a.bottom, a.left, a.top, a.right}
                    : ScreenInsets{a.top, a.right, a.bottom, a.left};
}

void HeadlessBackend::AddTouchEvents(const std::vector<TouchEvent>& events) {
    script_.insert(script_.end(), events.begin(), events.end());
    // Sorts only what has not been played, since scriptPos_ indexes into this list and the played
    // part must not move. An event for a frame already past is applied at the next step.
    std::stable_sort(script_.begin() + static_cast<std::ptrdiff_t>(scriptPos_), script_.end(),
                     [](const TouchEvent& a, const TouchEvent& b) { return a.frame < b.frame; });
}

void HeadlessBackend::QueueTouch(int pointer, TouchPhase phase, Vec2 position) {
    queued_.push_back({0, pointer, phase, position, {}, 0, {}});
}

void HeadlessBackend::QueueMouse(Vec2 position, int button, bool down, bool up, bool held) {
    mouseQueued_ = true;
    mouse_.mousePosition = position;
    // A button outside 0 to 2, such as -1, only moves the pointer. BuildInput resets mouse_ after
    // use, so a button that stays down has to be given as held in each step that queues the mouse.
    if (button >= 0 && button < 3) {
        const auto b = static_cast<std::size_t>(button);
        mouse_.mouseWentDown[b] = down;
        mouse_.mouseWentUp[b] = up;
        mouse_.mouseHeld[b] = held;
    }
}

void HeadlessBackend::BuildInput(std::int64_t frame) {
    // Fingers lifted last frame are gone; the others rest unless an event moves them.
    std::erase_if(fingers_, [](const Finger& f) {
        return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Cancelled;
    });
    for (Finger& f : fingers_) f.phase = TouchPhase::Stationary;

    std::array<bool, kKeyCount> keys = queuedKeys_;
    queuedKeys_ = {};
    float wheel = queuedWheel_;
    queuedWheel_ = 0;
    std::string typed = std::move(queuedTyped_);
    queuedTyped_.clear();
    auto apply = [this, &keys, &wheel, &typed](const TouchEvent& e) {
        if (e.key) {
            keys[static_cast<std::size_t>(*e.key)] = true;
            if (*e.key == Key::Space) typed += ' ';
            return;
        }
        if (e.wheel != 0 || !e.typed.empty()) {
            wheel += e.wheel;
            typed += e.typed;
            return;
        }
        auto it = std::find_if(fingers_.begin(), fingers_.end(),
                               [&](const Finger& f) { return f.pointer == e.pointer; });
        if (e.phase == TouchPhase::Began) {
            if (it == fingers_.end())
                fingers_.push_back({e.pointer, e.position, TouchPhase::Began});
            else
                *it = {e.pointer, e.position, TouchPhase::Moved};
            return;
        }
        if (it == fingers_.end()) {
            LogConsole::Warning("touch script: pointer " + std::to_string(e.pointer) +
                                " is not down; event ignored");
            return;
        }
        it->position = e.position;
        it->phase = e.phase;
    };
    while (scriptPos_ < script_.size() && script_[scriptPos_].frame <= frame)
        apply(script_[scriptPos_++]);
    for (const TouchEvent& e : queued_) apply(e);
    queued_.clear();

    const Vec2 mousePos = frame_.mousePosition;
    const auto held = frame_.mouseHeld;
    frame_ = InputFrame{};
    frame_.mouseOver = mouseQueued_ || mouseOver_;
    mouseOver_ = frame_.mouseOver;
    if (mouseQueued_) {
        frame_.mousePosition = mouse_.mousePosition;
        frame_.mouseHeld = mouse_.mouseHeld;
        frame_.mouseWentDown = mouse_.mouseWentDown;
        frame_.mouseWentUp = mouse_.mouseWentUp;
        mouse_ = InputFrame{};
        mouseQueued_ = false;
    } else {
        frame_.mousePosition = mousePos;
        frame_.mouseHeld = held;
    }
    for (const Finger& f : fingers_) frame_.AddTouch({f.pointer, f.position, f.phase});
    frame_.keyWentDown = keys;
    frame_.wheel = wheel;
    for (char c : typed) frame_.Type(c);
}

void HeadlessBackend::Step(Engine& engine) {
    BuildInput(engine.frameCount() + 1);
    // Polled before Iterate, so a reply that has arrived is delivered ahead of this frame's game
    // code.
    Http::Poll();
    // Moves by the same fixed step as the engine, not by the wall clock, so timing does not depend
    // on how fast the steps run.
    realtime_ += kFrameSeconds;
    engine.Iterate(kFrameSeconds);
    // Nothing is heard, but voices still end when their clips would.
    AudioOut::Advance(AudioClip::kSampleRate / 60);
}

void HeadlessBackend::Step(Engine& engine, double seconds) {
    BuildInput(engine.frameCount() + 1);
    Http::Poll();
    realtime_ += seconds;
    engine.Iterate(seconds);
    audioSamples_ += seconds * AudioClip::kSampleRate;
    const auto whole = static_cast<std::size_t>(audioSamples_);
    audioSamples_ -= static_cast<double>(whole);
    AudioOut::Advance(whole);
}

}  // namespace eng::headless

namespace eng::headless {

void HeadlessBackend::StepRecorded(Engine& engine, const RecordedFrame& frame) {
    width_ = frame.width;
    height_ = frame.height;
    orientation_ = frame.orientation;
    safeArea_ = frame.insets;
    const Vec2 mousePos = frame_.mousePosition;
    frame_ = RecordedInput(frame);
    frame_.mousePosition = mousePos;
    Http::Poll();
    const double seconds = static_cast<double>(frame.ticks) / Engine::kTicksPerSecond;
    realtime_ += seconds;
    engine.IterateTicks(frame.ticks);
    audioSamples_ += seconds * AudioClip::kSampleRate;
    const auto whole = static_cast<std::size_t>(audioSamples_);
    audioSamples_ -= static_cast<double>(whole);
    AudioOut::Advance(whole);
}

}  // namespace eng::headless
