// The per-kind calls of game code, answered by the running engine and its backend.
#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/gui.h"
#include "platform/haptics.h"
#include "platform/input.h"
#include "platform/routine.h"
#include "platform/screen.h"
#include "platform/statics.h"
#include "platform/time.h"

namespace eng {
namespace {
// Returns null when no engine is running, so each caller tests the result before using it. The
// forwarding calls below then give a fixed default or do nothing.
Engine* E() {
    return Engine::current();
}
// Static, because In() hands out a reference that must outlive the call. It is never written, so
// queries made without an engine read the defaults of InputFrame.
const InputFrame& NoInput() {
    static const InputFrame none;
    return none;
}
const InputFrame& In() {
    return E() ? E()->backend().input() : NoInput();
}
}  // namespace

// ---- routines' waits -----------------------------------------------------------------

detail::WaitAwaiter WaitSeconds(float seconds) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::GameTime;
    // The deadline is an absolute game time, fixed when WaitSeconds is called and not when the
    // result is awaited. At time 12.5, WaitSeconds(2) gives 14.5. Without an engine the clock
    // counts as 0.
    w.until = (E() ? E()->time() : 0.0) + seconds;
    return {w};
}

detail::WaitAwaiter NextFrame() {
    RoutineWait w;
    w.kind = RoutineWait::Kind::NextFrame;
    return {w};
}

// An HttpRequest's completion() can be passed here, so a routine can wait for a reply.
detail::WaitAwaiter WaitFor(const Completion& completion) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::External;
    w.external = completion;
    return {w};
}

// ---- time ----------------------------------------------------------------------------

float Time::time() {
    // Narrowing to float costs precision as the clock grows: past 65536 seconds neighbouring
    // floats are about 0.008 s apart. Long-running sums and comparisons should use timeAsDouble().
    return E() ? static_cast<float>(E()->time()) : 0.0f;
}
double Time::timeAsDouble() {
    return E() ? E()->time() : 0.0;
}
float Time::deltaTime() {
    return E() ? static_cast<float>(E()->deltaTime()) : 0.0f;
}
float Time::unscaledDeltaTime() {
    return E() ? static_cast<float>(E()->unscaledDeltaTime()) : 0.0f;
}
std::int64_t Time::ticks() {
    return E() ? E()->gameTicks() : 0;
}
std::int64_t Time::SecondsToTicks(double seconds) {
    // Rounds to the nearest tick, halves away from zero. A product of 2.9999999, left by
    // floating-point error, gives 3, where a plain cast would give 2.
    return std::llround(seconds * static_cast<double>(Engine::kTicksPerSecond));
}
float Time::timeScale() {
    // The default is 1 and not 0, so code that multiplies or divides by the scale behaves as at
    // normal speed.
    return E() ? E()->timeScale() : 1.0f;
}
void Time::SetTimeScale(float scale) {
    if (E()) E()->SetTimeScale(scale);
}
float Time::realtimeSinceStartup() {
    // Comes from the backend, not from the engine's game clock that time() reads.
    return E() ? static_cast<float>(E()->backend().realtimeSinceStartup()) : 0.0f;
}
std::int64_t Time::frameCount() {
    return E() ? E()->frameCount() : 0;
}

void PrepareToDraw(const TextureRef& texture, bool repeated) {
    if (E()) E()->backend().PrepareTexture(texture, repeated);
}

void Application::SetTargetFrameRate(int fps) {
    if (E()) E()->SetTargetFrameRate(fps);
}
int Application::targetFrameRate() {
    return E() ? E()->targetFrameRate() : -1;
}
void Application::Quit() {
    if (E()) E()->RequestQuit();
}
bool Application::quitRequested() {
    return E() && E()->quitRequested();
}
void Application::SetCursorVisible(bool visible) {
    if (E()) E()->SetCursorVisible(visible);
}
bool Application::cursorVisible() {
    return !E() || E()->cursorVisible();
}
void Application::SetPointerHand(bool hand) {
    if (E()) E()->SetPointerHand(hand);
}
bool Application::pointerHand() {
    return E() && E()->pointerHand();
}
namespace {
int g_qualityLevel = 0;
}
int Application::qualityLevel() {
    return g_qualityLevel;
}
void Application::SetQualityLevel(int level) {
    g_qualityLevel = level;
}
namespace {
struct SuspendHandler {
    int id;
    std::function<void()> run;
};
std::vector<SuspendHandler>& SuspendHandlers() {
    static std::vector<SuspendHandler> handlers;
    return handlers;
}
}  // namespace
int Application::AddSuspendHandler(std::function<void()> handler) {
    static int next = 0;
    SuspendHandlers().push_back({++next, std::move(handler)});
    return next;
}
void Application::RemoveSuspendHandler(int id) {
    std::erase_if(SuspendHandlers(), [id](const SuspendHandler& h) { return h.id == id; });
}
void Application::NotifySuspending() {
    // A copy: a handler may add or remove handlers.
    const std::vector<SuspendHandler> handlers = SuspendHandlers();
    for (const SuspendHandler& h : handlers) h.run();
}

void ResetStatics() {
    g_qualityLevel = 0;
    Device::ResetForTesting();
    AudioOut::ClearHistory();
}

// ---- screen, input, audio, GUI -------------------------------------------------------

std::string_view EnumName(ScreenOrientation o) {
    switch (o) {
        case ScreenOrientation::Unknown:
            return "Unknown";
        case ScreenOrientation::Portrait:
            return "Portrait";
        case ScreenOrientation::PortraitUpsideDown:
            return "PortraitUpsideDown";
        case ScreenOrientation::LandscapeLeft:
            return "LandscapeLeft";
        case ScreenOrientation::LandscapeRight:
            return "LandscapeRight";
    }
    // Reached by a value that matches no case, such as one cast from an integer. With no default
    // label in the switch, compilers can warn about an enumerator that lacks a case.
    return "Unknown";
}

int Screen::width() {
    return E() ? E()->backend().screenWidth() : 0;
}
int Screen::height() {
    return E() ? E()->backend().screenHeight() : 0;
}
ScreenOrientation Screen::orientation() {
    return E() ? E()->backend().orientation() : ScreenOrientation::Unknown;
}
void Screen::SetResolution(int width, int height, bool fullScreen) {
    if (E()) E()->backend().SetResolution(width, height, fullScreen);
}
int Screen::displayWidth() {
    return E() ? E()->backend().displayWidth() : 0;
}
int Screen::displayHeight() {
    return E() ? E()->backend().displayHeight() : 0;
}
ScreenFit Screen::fit() {
    return E() ? E()->backend().fit() : ScreenFit::Classic;
}
void Screen::SetFit(ScreenFit fit) {
    if (E()) E()->backend().SetFit(fit);
}
ScreenInsets Screen::safeArea() {
    return E() ? E()->backend().safeArea() : ScreenInsets{};
}
void Screen::RequestFullScreen() {
    if (E()) E()->backend().RequestFullScreen();
}
void Screen::KeepAwake(bool on) {
    if (E()) E()->backend().KeepScreenOn(on);
}

bool Haptics::available() {
    return E() && E()->backend().CanVibrate();
}
void Haptics::Vibrate(int milliseconds) {
    if (milliseconds > 0 && E()) E()->backend().Vibrate(milliseconds);
}

std::string_view EnumName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return "Began";
        case TouchPhase::Moved:
            return "Moved";
        case TouchPhase::Stationary:
            return "Stationary";
        case TouchPhase::Ended:
            return "Ended";
        case TouchPhase::Cancelled:
            return "Cancelled";
    }
    return "Began";
}

int Input::touchCount() {
    return static_cast<int>(In().touchCount);
}
Touch Input::GetTouch(int index) {
    const InputFrame& in = In();
    if (index < 0 || static_cast<std::size_t>(index) >= in.touchCount) return {};
    return in.touches[static_cast<std::size_t>(index)];
}
Vec2 Input::mousePosition() {
    return In().mousePosition;
}
bool Input::mouseOver() {
    return In().mouseOver;
}
static bool MouseFlag(const std::array<bool, 3>& flags, int b) {
    return b >= 0 && b < 3 && flags[static_cast<std::size_t>(b)];
}
bool Input::GetMouseButton(int b) {
    return MouseFlag(In().mouseHeld, b);
}
bool Input::GetMouseButtonDown(int b) {
    return MouseFlag(In().mouseWentDown, b);
}
bool Input::GetMouseButtonUp(int b) {
    return MouseFlag(In().mouseWentUp, b);
}
bool Input::GetKeyDown(Key key) {
    const auto k = static_cast<std::size_t>(key);
    return k < kKeyCount && In().keyWentDown[k];
}

float Input::wheel() {
    return In().wheel;
}
std::string_view Input::typed() {
    const InputFrame& in = In();
    return {in.typed.data(), std::min(in.typedCount, InputFrame::kMaxTyped)};
}

namespace {
constexpr std::string_view kKeyNames[kKeyCount] = {"escape", "space",  "enter",   "backspace",
                                                   "tab",    "up",     "down",    "left",
                                                   "right",  "pageup", "pagedown"};
}

std::string_view EnumName(Key k) {
    const auto i = static_cast<std::size_t>(k);
    return i < kKeyCount ? kKeyNames[i] : "?";
}

// The match is exact and case-sensitive. "space" sets out to the key with value 1 and returns
// true; "Space" returns false and leaves out untouched.
bool ParseKeyName(std::string_view name, Key& out) {
    for (std::size_t i = 0; i < kKeyCount; ++i)
        if (kKeyNames[i] == name) {
            out = static_cast<Key>(i);
            return true;
        }
    return false;
}

float AudioOut::masterVolume() {
    // Full volume is the default without an engine, matching a scale factor that changes nothing.
    return E() ? E()->masterVolume() : 1.0f;
}
void AudioOut::SetMasterVolume(float v) {
    if (E()) E()->SetMasterVolume(v);
}

std::string_view EnumName(GuiEventType t) {
    switch (t) {
        case GuiEventType::None:
            return "None";
        case GuiEventType::Layout:
            return "Layout";
        case GuiEventType::Repaint:
            return "Repaint";
    }
    return "None";
}

}  // namespace eng
