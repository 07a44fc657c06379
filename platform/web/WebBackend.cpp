#include "platform/web/WebBackend.h"

#include "platform/core/ScreenFit.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/gl/GlRenderer.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "platform/time.h"

// The page's side. Web Audio plays what the engine mixed, one short buffer a frame
// queued back to back on the audio clock; browsers hold sound until the player's first
// gesture, so the context is made (or resumed) by the first tap, click or key.
// clang-format off
EM_JS(void, glyphery_audio_init, (int rate), {
    const a = Module.glypheryAudio = {ctx: null, next: 0, rate: rate, hidden: false};
    const start = () => {
        if (a.hidden) return;
        if (!a.ctx) {
            const Context = window.AudioContext || window.webkitAudioContext;
            if (!Context) return;
            try { a.ctx = new Context(); } catch (e) { console.warn("no sound: " + e); return; }
        }
        if (a.ctx.state !== "running") a.ctx.resume().catch(() => {});
    };
    for (const type of ["pointerdown", "touchend", "mousedown", "keydown"])
        window.addEventListener(type, start, {capture: true});
});
// Samples queued ahead of the audio clock, or -1 while there is no running sound.
EM_JS(int, glyphery_audio_queued, (), {
    const a = Module.glypheryAudio;
    if (!a || !a.ctx || a.ctx.state !== "running" || a.hidden) return -1;
    return Math.max(0, Math.round((a.next - a.ctx.currentTime) * a.rate));
});
EM_JS(void, glyphery_audio_push, (const float* samples, int n), {
    const a = Module.glypheryAudio;
    const buffer = a.ctx.createBuffer(1, n, a.rate);
    buffer.getChannelData(0).set(HEAPF32.subarray(samples >> 2, (samples >> 2) + n));
    const source = a.ctx.createBufferSource();
    source.buffer = buffer;
    source.connect(a.ctx.destination);
    const at = Math.max(a.next, a.ctx.currentTime + 0.02);
    source.start(at);
    a.next = at + n / a.rate;
});
// A hidden page is silent: the context is suspended, and resumed once it shows again.
EM_JS(void, glyphery_audio_hidden, (int hidden), {
    const a = Module.glypheryAudio;
    if (!a) return;
    a.hidden = !!hidden;
    if (!a.ctx) return;
    if (hidden) a.ctx.suspend().catch(() => {});
    else a.ctx.resume().catch(() => {});
    a.next = 0;
});
// The page's safe-area inset on one side (0 left, 1 top, 2 right, 3 bottom) in CSS
// pixels, read from env(safe-area-inset-*) through a probe element's padding; a page
// may set Module.safeInsets ([left, top, right, bottom]) to stand in for a device.
EM_JS(double, glyphery_safe_inset, (int side), {
    if (Module.safeInsets) return Number(Module.safeInsets[side]) || 0;
    let probe = document.getElementById('safe-area-probe');
    if (!probe) {
        probe = document.createElement('div');
        probe.id = 'safe-area-probe';
        probe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;' +
            'padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) ' +
            'env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)';
        document.body.appendChild(probe);
    }
    const cs = getComputedStyle(probe);
    const v = [cs.paddingLeft, cs.paddingTop, cs.paddingRight, cs.paddingBottom][side];
    return parseFloat(v) || 0;
});

// mode 0: no cursor, 1: the arrow, 2: the hand over something that can be pressed.
EM_JS(void, glyphery_set_cursor, (const char* selector, int mode), {
    const canvas = document.querySelector(UTF8ToString(selector));
    if (canvas) canvas.style.cursor = mode == 0 ? "none" : mode == 2 ? "pointer" : "";
});
EM_JS(void, glyphery_saves_mount, (const char* path), {
    const dir = UTF8ToString(path);
    FS.mkdirTree(dir);
    FS.mount(IDBFS, {}, dir);
    Module.glypherySaves = {busy: false, again: false, done: 0};
    FS.syncfs(true, (err) => {
        if (err) console.warn("saves: cannot load them from IndexedDB (" + err + "); starting afresh");
        Module._glyphery_saves_ready();
    });
    // The page may close without a visibility change (an old browser): one last copy.
    window.addEventListener("pagehide", () => Module._glyphery_sync_saves());
});
EM_JS(void, glyphery_saves_sync, (), {
    const s = Module.glypherySaves;
    if (!s) return;
    if (s.busy) { s.again = true; return; }
    s.busy = true;
    const run = () => FS.syncfs(false, (err) => {
        if (err) console.warn("saves: cannot keep them in IndexedDB (" + err + ")");
        if (s.again) { s.again = false; run(); return; }
        s.busy = false;
        s.done++;
    });
    run();
});
// The press that asked for it was moments ago, so the browser still counts the page as
// in the player's hands and lets the tab open; a blocked pop-up comes back as none.
EM_JS(int, glyphery_open_url, (const char* url), {
    try {
        const tab = window.open(UTF8ToString(url), "_blank");
        if (!tab) return 0;
        tab.opener = null;  // the new page gets no hold on this one
        return 1;
    } catch (e) {
        return 0;
    }
});
// Full screen on a phone or tablet (a touch screen), where the browser offers it and the
// page is not full screen already; a refusal is no error, and leaving is the player's.
EM_JS(void, glyphery_request_fullscreen, (), {
    const el = document.documentElement;
    const request = el.requestFullscreen || el.webkitRequestFullscreen;
    if (!request || document.fullscreenElement || document.webkitFullscreenElement) return;
    if (!matchMedia("(pointer: coarse)").matches) return;
    if (matchMedia("(display-mode: fullscreen)").matches) return;
    try {
        const p = request.call(el, {navigationUI: "hide"});
        if (p && p.catch) p.catch((e) => console.info("no full screen: " + e.message));
    } catch (e) {
        console.info("no full screen: " + e.message);
    }
});
// The screen kept awake while asked to: the browser drops the lock whenever the page is
// hidden, so it is taken again when the page shows.
EM_JS(void, glyphery_keep_awake, (int on), {
    let w = Module.glypheryWake;
    if (!w) {
        w = Module.glypheryWake = {on: false, lock: null, asking: false};
        w.take = () => {
            if (!w.on || w.lock || w.asking || document.hidden || !navigator.wakeLock) return;
            w.asking = true;
            navigator.wakeLock.request("screen").then((lock) => {
                w.asking = false;
                if (!w.on) { lock.release().catch(() => {}); return; }
                w.lock = lock;
                lock.addEventListener("release", () => { if (w.lock === lock) w.lock = null; });
            }).catch((e) => {
                w.asking = false;
                console.info("the screen may dim: " + e.message);
            });
        };
        document.addEventListener("visibilitychange", w.take);
    }
    w.on = !!on;
    if (w.on) {
        w.take();
    } else if (w.lock) {
        w.lock.release().catch(() => {});
        w.lock = null;
    }
});
EM_JS(int, glyphery_can_vibrate, (), {
    // A phone or tablet: a desktop browser has the call but no motor.
    return typeof navigator.vibrate === "function" && matchMedia("(pointer: coarse)").matches ? 1 : 0;
});
EM_JS(void, glyphery_vibrate, (int ms), {
    try { navigator.vibrate(ms); } catch (e) {}
});
EM_JS(void, glyphery_show_message, (const char* text), {
    const el = document.getElementById("message");
    if (el) { el.textContent = UTF8ToString(text); el.hidden = false; }
    console.warn(UTF8ToString(text));
});
// What the page sees of the game, for its own scripts and its tests: frames drawn, and
// the scene on screen with the time its first frame was drawn, and when the very first
// frame was.
EM_JS(void, glyphery_report_scene, (const char* scene, double frames), {
    const g = window.glyphery || (window.glyphery = {});
    g.scene = UTF8ToString(scene);
    g.sceneDrawnAt = performance.now();
    g.sceneFrame = frames;
    if (g.firstDrawnAt === undefined) g.firstDrawnAt = g.sceneDrawnAt;
});
// Frames drawn, and the time spent in them (the game's frame and its drawing) in all.
EM_JS(void, glyphery_report_frames, (double frames, double stepMs), {
    window.glyphery.frames = frames;
    window.glyphery.stepMs = stepMs;
});
// clang-format on

namespace {
void (*g_savesReady)() = nullptr;
}

extern "C" EMSCRIPTEN_KEEPALIVE void glyphery_sync_saves() {
    eng::Application::NotifySuspending();
    eng::web::SyncSaves();
}

extern "C" EMSCRIPTEN_KEEPALIVE void glyphery_saves_ready() {
    if (auto ready = std::exchange(g_savesReady, nullptr)) ready();
}

namespace eng::web {
namespace {

// About 100 ms of sound waits on the audio clock: a browser's frames come less evenly
// than a desktop's, and a click still sounds with the tap.
constexpr int kQueuedSamples = AudioClip::kSampleRate / 10;

}  // namespace

void MountSaves(const std::string& path, void (*ready)()) {
    g_savesReady = ready;
    glyphery_saves_mount(path.c_str());
}

void SyncSaves() {
    glyphery_saves_sync();
}

void ShowMessage(const std::string& text) {
    glyphery_show_message(text.c_str());
}

WebBackend::WebBackend(std::string selector) : selector_(std::move(selector)) {}

WebBackend::~WebBackend() {
    renderer_.reset();
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

bool WebBackend::Open(std::string* error) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_TRUE;
    attrs.premultipliedAlpha = EM_FALSE;
    context_ = emscripten_webgl_create_context(selector_.c_str(), &attrs);
    if (context_ <= 0) {
        if (error) *error = "this browser offers no WebGL 2";
        return false;
    }
    emscripten_webgl_make_context_current(context_);
    renderer_ = std::make_unique<gl::GlRenderer>();
    std::string why;
    if (!renderer_->Init(&why)) {
        if (error) *error = why;
        return false;
    }

    startMs_ = lastMs_ = emscripten_get_now();
    UpdateSize();
    const char* canvas = selector_.c_str();
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, &OnMouse);
    // Releases and moves count wherever the mouse is, so a drag may leave the canvas.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &OnMouse);
    for (auto set :
         {emscripten_set_touchstart_callback_on_thread, emscripten_set_touchmove_callback_on_thread,
          emscripten_set_touchend_callback_on_thread,
          emscripten_set_touchcancel_callback_on_thread})
        set(canvas, this, EM_TRUE, &OnTouch, EM_CALLBACK_THREAD_CONTEXT_CALLING_THREAD);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &OnKey);
    emscripten_set_wheel_callback(canvas, this, EM_TRUE, &OnWheel);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, &OnVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &OnBlur);

    canVibrate_ = glyphery_can_vibrate() != 0;
    glyphery_audio_init(AudioClip::kSampleRate);
    mix_.reserve(AudioClip::kSampleRate / 2);
    writesSynced_ = Files::WriteCount();
    return true;
}

void WebBackend::SetBackdrop(Color color) {
    if (renderer_) renderer_->SetBackdrop(color);
}

double WebBackend::realtimeSinceStartup() const {
    return (emscripten_get_now() - startMs_) / 1000.0;
}

bool WebBackend::OpenURL(const std::string& url) {
    if (!glyphery_open_url(url.c_str())) {
        LogConsole::Warning("the browser blocked a new tab for \"" + url + "\"");
        return false;
    }
    LogConsole::Info("opened \"" + url + "\" in a new tab");
    return true;
}

void WebBackend::RequestFullScreen() {
    glyphery_request_fullscreen();
}

void WebBackend::KeepScreenOn(bool on) {
    if (on == screenOn_) return;
    screenOn_ = on;
    glyphery_keep_awake(on ? 1 : 0);
}

bool WebBackend::CanVibrate() const {
    return canVibrate_;
}

void WebBackend::Vibrate(int milliseconds) {
    glyphery_vibrate(milliseconds);
}

void WebBackend::SetCursorVisible(bool visible) {
    cursorVisible_ = visible;
    glyphery_set_cursor(selector_.c_str(), !visible ? 0 : pointerHand_ ? 2 : 1);
}

void WebBackend::SetPointerHand(bool hand) {
    pointerHand_ = hand;
    SetCursorVisible(cursorVisible_);
}

void WebBackend::UpdateSize() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(selector_.c_str(), &cssWidth, &cssHeight);
    pixelRatio_ = std::max(emscripten_get_device_pixel_ratio(), 0.5);
    const int w = std::max(1, static_cast<int>(std::lround(cssWidth * pixelRatio_)));
    const int h = std::max(1, static_cast<int>(std::lround(cssHeight * pixelRatio_)));
    if (w == drawableWidth_ && h == drawableHeight_) return;
    drawableWidth_ = w;
    drawableHeight_ = h;
    emscripten_set_canvas_element_size(selector_.c_str(), w, h);
    const ScreenBox box = FitScreen(w, h, fit_);
    box_ = {box.x, box.y, box.width, box.height};
    // The game lays itself out again when the orientation changes. Upright and sideways
    // are told apart; a new size of the same shape flips between the shape's two
    // orientations, so every change of the canvas is noticed.
    if (w < h)
        orientation_ = orientation_ == ScreenOrientation::Portrait
                           ? ScreenOrientation::PortraitUpsideDown
                           : ScreenOrientation::Portrait;
    else
        orientation_ = orientation_ == ScreenOrientation::LandscapeLeft
                           ? ScreenOrientation::LandscapeRight
                           : ScreenOrientation::LandscapeLeft;
}

void WebBackend::SetFit(ScreenFit fit) {
    fit_ = fit;
    const ScreenBox box = FitScreen(drawableWidth_, drawableHeight_, fit_);
    box_ = {box.x, box.y, box.width, box.height};
}

int WebBackend::screenWidth() const {
    // As the headless backend that proved the game takes a recorded screen.
    if (watched_.active) return watched_.Fitted(fit_).width;
    return box_.width;
}

int WebBackend::screenHeight() const {
    if (watched_.active) return watched_.Fitted(fit_).height;
    return box_.height;
}

ScreenInsets WebBackend::safeArea() const {
    // A recorded game is laid out as it was played and proved: with its own insets.
    if (watched_.active) return watched_.insets;
    // The page keeps the insets in CSS pixels of the viewport; the part of each that
    // lies over the game's box is what the game must keep clear.
    const double scale = pixelRatio_;
    const double left = glyphery_safe_inset(0) * scale - box_.x;
    const double top = glyphery_safe_inset(1) * scale - (drawableHeight_ - box_.y - box_.height);
    const double right = glyphery_safe_inset(2) * scale - (drawableWidth_ - box_.x - box_.width);
    const double bottom = glyphery_safe_inset(3) * scale - box_.y;
    auto clip = [](double v) { return static_cast<float>(std::max(0.0, v)); };
    return {clip(left), clip(top), clip(right), clip(bottom)};
}

Vec2 WebBackend::ToGame(double cssX, double cssY) const {
    const double x = cssX * pixelRatio_ - box_.x;
    const double y = (drawableHeight_ - cssY * pixelRatio_) - box_.y;
    // A drag that leaves the picture goes on along its edge.
    return {static_cast<float>(std::clamp(x, 0.0, static_cast<double>(box_.width))),
            static_cast<float>(std::clamp(y, 0.0, static_cast<double>(box_.height)))};
}

bool WebBackend::InBox(double cssX, double cssY) const {
    const double x = cssX * pixelRatio_ - box_.x;
    const double y = (drawableHeight_ - cssY * pixelRatio_) - box_.y;
    return x >= 0 && y >= 0 && x < box_.width && y < box_.height;
}

int WebBackend::PointerForTouch(long identifier, bool create) {
    for (const auto& [id, pointer] : touchIds_)
        if (id == identifier) return pointer;
    if (!create) return -1;
    for (int p = 1; p < static_cast<int>(InputFrame::kMaxTouches); ++p)
        if (std::none_of(touchIds_.begin(), touchIds_.end(),
                         [p](const auto& e) { return e.second == p; })) {
            touchIds_.emplace_back(identifier, p);
            return p;
        }
    return -1;
}

void WebBackend::ReleaseTouch(long identifier) {
    std::erase_if(touchIds_, [&](const auto& t) { return t.first == identifier; });
}

int WebBackend::OnMouse(int type, const EmscriptenMouseEvent* event, void* self) {
    auto& b = *static_cast<WebBackend*>(self);
    const EmscriptenMouseEvent& e = *event;
    const double x = e.clientX, y = e.clientY;
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            // A press on the bars beside the picture is no press of the game's.
            if (e.button != 0 || b.mouseHeld_ || !b.InBox(x, y)) return EM_FALSE;
            b.mouseHeld_ = true;
            b.mouseGame_ = b.ToGame(x, y);
            b.pointers_.Push(0, TouchPhase::Began, b.mouseGame_);
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (e.button != 0 || !b.mouseHeld_) return EM_FALSE;
            b.mouseHeld_ = false;
            b.mouseGame_ = b.ToGame(x, y);
            b.pointers_.Push(0, TouchPhase::Ended, b.mouseGame_);
            return EM_FALSE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            b.mouseGame_ = b.ToGame(x, y);
            b.mouseOver_ = b.InBox(x, y);
            if (b.mouseHeld_) b.pointers_.Push(0, TouchPhase::Moved, b.mouseGame_);
            return EM_FALSE;
        default:
            return EM_FALSE;
    }
}

int WebBackend::OnTouch(int type, const EmscriptenTouchEvent* event, void* self) {
    auto& b = *static_cast<WebBackend*>(self);
    const EmscriptenTouchEvent& e = *event;
    for (int i = 0; i < e.numTouches; ++i) {
        const EmscriptenTouchPoint& t = e.touches[i];
        if (!t.isChanged) continue;
        const double x = t.clientX, y = t.clientY;
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART: {
                if (!b.InBox(x, y)) break;
                const int pointer = b.PointerForTouch(t.identifier, true);
                if (pointer >= 0) b.pointers_.Push(pointer, TouchPhase::Began, b.ToGame(x, y));
                break;
            }
            case EMSCRIPTEN_EVENT_TOUCHMOVE: {
                const int pointer = b.PointerForTouch(t.identifier, false);
                if (pointer >= 0) b.pointers_.Push(pointer, TouchPhase::Moved, b.ToGame(x, y));
                break;
            }
            case EMSCRIPTEN_EVENT_TOUCHEND:
            case EMSCRIPTEN_EVENT_TOUCHCANCEL: {
                const int pointer = b.PointerForTouch(t.identifier, false);
                if (pointer < 0) break;
                b.pointers_.Push(
                    pointer,
                    type == EMSCRIPTEN_EVENT_TOUCHEND ? TouchPhase::Ended : TouchPhase::Cancelled,
                    b.ToGame(x, y));
                b.ReleaseTouch(t.identifier);
                break;
            }
            default:
                break;
        }
    }
    // Handled here: no scrolling, no pinch-zoom and no mouse events made up from it.
    return EM_TRUE;
}

int WebBackend::OnKey(int, const EmscriptenKeyboardEvent* event, void* self) {
    auto& b = *static_cast<WebBackend*>(self);
    const EmscriptenKeyboardEvent& e = *event;
    if (e.repeat || e.ctrlKey || e.altKey || e.metaKey) return EM_FALSE;
    const std::string_view key = e.key;
    static constexpr std::pair<std::string_view, Key> kKeys[] = {
        {"Escape", Key::Escape},       {" ", Key::Space},           {"Enter", Key::Enter},
        {"Backspace", Key::Backspace}, {"Tab", Key::Tab},           {"ArrowUp", Key::Up},
        {"ArrowDown", Key::Down},      {"ArrowLeft", Key::Left},    {"ArrowRight", Key::Right},
        {"PageUp", Key::PageUp},       {"PageDown", Key::PageDown},
    };
    bool used = false;
    for (const auto& [name, k] : kKeys)
        if (key == name) {
            b.keysDown_[static_cast<std::size_t>(k)] = true;
            used = true;
        }
    if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
        b.typed_ += key[0];
        used = true;
    } else if (key == " ") {
        b.typed_ += ' ';
    }
    // The game's keys would scroll the page, move the focus or press a focused
    // control; every other key stays the browser's.
    return used ? EM_TRUE : EM_FALSE;
}

int WebBackend::OnWheel(int, const EmscriptenWheelEvent* event, void* self) {
    auto& b = *static_cast<WebBackend*>(self);
    const EmscriptenWheelEvent& e = *event;
    // Browsers give a notch as about 100 pixels, or 3 lines; a page as 8 notches.
    double notches = e.deltaY / 100.0;
    if (e.deltaMode == DOM_DELTA_LINE) notches = e.deltaY / 3.0;
    if (e.deltaMode == DOM_DELTA_PAGE) notches = e.deltaY * 8.0;
    // The page's y grows toward the player; the game's wheel is positive away.
    b.wheel_ -= static_cast<float>(notches);
    return EM_TRUE;
}

int WebBackend::OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    const EmscriptenVisibilityChangeEvent& e = *event;
    glyphery_audio_hidden(e.hidden ? 1 : 0);
    // A hidden page may never come back (closed, or ended by a phone): keep the saves.
    if (e.hidden) {
        Application::NotifySuspending();
        SyncSaves();
    }
    return EM_FALSE;
}

int WebBackend::OnBlur(int, const EmscriptenFocusEvent*, void* self) {
    auto& b = *static_cast<WebBackend*>(self);
    // A press whose release went elsewhere would hold a letter for ever.
    if (b.mouseHeld_) {
        b.mouseHeld_ = false;
        b.pointers_.Push(0, TouchPhase::Ended, b.mouseGame_);
    }
    return EM_FALSE;
}

void WebBackend::BuildInput() {
    pointers_.Advance();
    const bool wasHeld = frame_.mouseHeld[0];
    const bool held = pointers_.down(0);
    frame_ = InputFrame{};
    frame_.mousePosition = mouseGame_;
    frame_.mouseOver = mouseOver_;
    frame_.mouseHeld[0] = held;
    frame_.mouseWentDown[0] = held && !wasHeld;
    frame_.mouseWentUp[0] = !held && wasHeld;
    pointers_.AddTouches(frame_);
    frame_.keyWentDown = keysDown_;
    keysDown_ = {};
    frame_.wheel = wheel_;
    wheel_ = 0;
    for (char c : typed_) frame_.Type(c);
    typed_.clear();
}

void WebBackend::PumpAudio(double seconds) {
    const int queued = glyphery_audio_queued();
    if (queued < 0) {
        // No sound yet (no gesture so far) or a hidden page: voices still end on time.
        silentSamples_ += seconds * AudioClip::kSampleRate;
        const auto n = static_cast<std::size_t>(silentSamples_);
        silentSamples_ -= static_cast<double>(n);
        AudioOut::Advance(n);
        return;
    }
    if (queued >= kQueuedSamples) return;
    const auto n = static_cast<std::size_t>(kQueuedSamples - queued);
    mix_.resize(n);
    AudioOut::Mix(mix_.data(), n);
    glyphery_audio_push(mix_.data(), static_cast<int>(n));
    AudioOut::Advance(n);
}

void WebBackend::Step(Engine& engine) {
    UpdateSize();
    const double now = emscripten_get_now();
    // A page that was hidden (no frames at all) must not fast-forward the game.
    const double dt = std::clamp((now - lastMs_) / 1000.0, 0.0, 0.1);
    lastMs_ = now;

    BuildInput();
    Http::Poll();
    engine.Iterate(dt);
    EndFrame(engine, now, dt);
}

void WebBackend::Watch(const RecordedFrame& first) {
    watched_.Take(first);
}

void WebBackend::StepWatching(Engine& engine, RecordingPlayer* player,
                              bool (*resume)(const RecordedFrame&)) {
    UpdateSize();
    const double now = emscripten_get_now();
    const double dt = std::clamp((now - lastMs_) / 1000.0, 0.0, 0.1);
    lastMs_ = now;

    // What the page's visitor pressed meanwhile is let go.
    BuildInput();
    Http::Poll();
    PlayWatched(engine, WatchStep{player, resume, dt, false}, watched_, frame_);
    EndFrame(engine, now, dt);
}

void WebBackend::EndFrame(Engine& engine, double now, double dt) {
    if (watched_.active) {
        const gl::PixelBox box =
            gl::ScaledBox(drawableWidth_, drawableHeight_, watched_.width, watched_.height);
        renderer_->Render(engine, box, watched_.width, watched_.height, drawableWidth_,
                          drawableHeight_);
    } else {
        renderer_->Render(engine, box_, drawableWidth_, drawableHeight_);
    }
    if (engine.activeScene() != reportedScene_) {
        reportedScene_ = engine.activeScene();
        glyphery_report_scene(reportedScene_.c_str(), static_cast<double>(engine.frameCount()));
    }
    stepMs_ += emscripten_get_now() - now;
    glyphery_report_frames(static_cast<double>(engine.frameCount()), stepMs_);
    PumpAudio(dt);

    // Both stores write through the data folder; each frame that saved anything copies
    // it to IndexedDB.
    if (const std::uint64_t writes = Files::WriteCount(); writes != writesSynced_) {
        writesSynced_ = writes;
        SyncSaves();
    }
}

}  // namespace eng::web
