#include "platform/headless/HeadlessBackend.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/audio.h"
#include "platform/core/ScreenFit.h"
#include "platform/engine.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "platform/numbers.h"

namespace eng::headless {
namespace {

ScreenOrientation FromShape(int w, int h) {
    return w >= h ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

bool ParsePhase(std::string_view s, TouchPhase& out) {
    static constexpr std::pair<std::string_view, TouchPhase> kPhases[] = {
        {"began", TouchPhase::Began},           {"moved", TouchPhase::Moved},
        {"stationary", TouchPhase::Stationary}, {"ended", TouchPhase::Ended},
        {"cancelled", TouchPhase::Cancelled},
    };
    for (const auto& [name, phase] : kPhases)
        if (s == name) {
            out = phase;
            return true;
        }
    return false;
}

template <class T>
bool ParseNumber(std::string_view s, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        return Numbers::FromChars(s, out) && std::isfinite(out);
    } else {
        const char* end = s.data() + s.size();
        auto [ptr, ec] = std::from_chars(s.data(), end, out);
        return ec == std::errc() && ptr == end && !s.empty();
    }
}

constexpr std::string_view kKeyList =
    "escape, space, enter, backspace, tab, up, down, left, right, pageup, pagedown";

}  // namespace

bool ParseTouchScript(std::string_view text, std::vector<TouchEvent>& out, std::string* error) {
    std::vector<TouchEvent> events;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::vector<std::string_view> words;
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            std::size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
            if (j > i) words.push_back(line.substr(i, j - i));
            i = j;
        }
        if (words.empty() || words[0].front() == '#') continue;
        if (words.size() == 3 && (words[1] == "key" || words[1] == "wheel" || words[1] == "type")) {
            TouchEvent e;
            if (!ParseNumber(words[0], e.frame) || e.frame < 1) return fail("bad frame number");
            if (words[1] == "key") {
                Key key = Key::Escape;
                if (!ParseKeyName(words[2], key))
                    return fail("bad key \"" + std::string(words[2]) + "\" (" +
                                std::string(kKeyList) + ")");
                e.key = key;
            } else if (words[1] == "wheel") {
                if (!ParseNumber(words[2], e.wheel) || e.wheel == 0 || std::abs(e.wheel) > 1000)
                    return fail("bad wheel notches");
            } else {
                for (char c : words[2])
                    if (!std::isalnum(static_cast<unsigned char>(c)))
                        return fail("bad text to type (letters and digits)");
                e.typed = std::string(words[2]);
            }
            events.push_back(e);
            if (end == text.size()) break;
            continue;
        }
        if (words.size() != 5)
            return fail(
                "expected \"frame pointer phase x y\" or \"frame key|wheel|type ARG\", found " +
                std::to_string(words.size()) + " fields");
        TouchEvent e;
        if (!ParseNumber(words[0], e.frame) || e.frame < 1) return fail("bad frame number");
        if (!ParseNumber(words[1], e.pointer) || e.pointer < 0 || e.pointer > 9)
            return fail("bad pointer (0 to 9)");
        if (!ParsePhase(words[2], e.phase))
            return fail("bad phase \"" + std::string(words[2]) +
                        "\" (began, moved, stationary, ended, cancelled)");
        if (!ParseNumber(words[3], e.position.x) || !ParseNumber(words[4], e.position.y))
            return fail("bad position");
        events.push_back(e);
        if (end == text.size()) break;
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const TouchEvent& a, const TouchEvent& b) { return a.frame < b.frame; });
    out = std::move(events);
    return true;
}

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
    std::stable_sort(script_.begin() + static_cast<std::ptrdiff_t>(scriptPos_), script_.end(),
                     [](const TouchEvent& a, const TouchEvent& b) { return a.frame < b.frame; });
}

void HeadlessBackend::QueueTouch(int pointer, TouchPhase phase, Vec2 position) {
    queued_.push_back({0, pointer, phase, position, {}, 0, {}});
}

void HeadlessBackend::QueueMouse(Vec2 position, int button, bool down, bool up, bool held) {
    mouseQueued_ = true;
    mouse_.mousePosition = position;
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
    Http::Poll();
    realtime_ += kFrameSeconds;
    engine.Iterate(kFrameSeconds);
    // Nothing is heard, but voices still end when their clips would.
    AudioOut::Advance(AudioClip::kSampleRate / 60);
}

}  // namespace eng::headless
