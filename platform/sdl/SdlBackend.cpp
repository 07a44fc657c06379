#include "platform/sdl/SdlBackend.h"

#include "platform/core/ScreenFit.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/gl/GlRenderer.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "platform/sdl/Screenshot.h"

namespace eng::sdl {
namespace {

// About 80 ms of sound waits in the device's queue: enough to ride out a slow frame,
// short enough that a click still sounds with the tap.
constexpr std::size_t kQueuedSamples = AudioClip::kSampleRate * 80 / 1000;

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

bool HasText(const char* s) {
    return s && *s;
}

}  // namespace

struct SdlBackend::Recorder {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<float> samples;
    std::size_t read = 0;  // samples before it are written
    bool closing = false;

    std::size_t Buffered() const { return samples.size() - read; }

    // On SDL's audio thread: waits for as much as the driver asks for (what is left
    // once the game is closing, then silence).
    static void SDLCALL Fill(void* user, Uint8* stream, int len) {
        auto& r = *static_cast<Recorder*>(user);
        auto* out = reinterpret_cast<float*>(stream);
        const std::size_t n = static_cast<std::size_t>(len) / sizeof(float);
        std::unique_lock<std::mutex> hold(r.lock);
        r.changed.wait(hold, [&] { return r.Buffered() >= n || r.closing; });
        const std::size_t take = std::min(n, r.Buffered());
        std::copy_n(r.samples.begin() + static_cast<std::ptrdiff_t>(r.read), take, out);
        std::fill(out + take, out + n, 0.0f);
        r.read += take;
        if (r.read > r.samples.size() / 2) {
            r.samples.erase(r.samples.begin(),
                            r.samples.begin() + static_cast<std::ptrdiff_t>(r.read));
            r.read = 0;
        }
        r.changed.notify_all();
    }
};

SdlBackend::SdlBackend() = default;

SdlBackend::~SdlBackend() {
    if (handCursor_) SDL_FreeCursor(handCursor_);
    if (arrowCursor_) SDL_FreeCursor(arrowCursor_);
    if (recorder_) {
        // What the game sent goes into the file before the device closes (for a second
        // at most: a driver that stopped taking it is not waited for).
        std::unique_lock<std::mutex> hold(recorder_->lock);
        recorder_->changed.wait_for(hold, std::chrono::seconds(1),
                                    [this] { return recorder_->Buffered() == 0; });
        recorder_->closing = true;
        recorder_->changed.notify_all();
    }
    if (audioDevice_) SDL_CloseAudioDevice(audioDevice_);
    if (context_) {
        SDL_GL_MakeCurrent(window_, context_);
        renderer_.reset();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_Quit();
}

bool SdlBackend::Open(int width, int height, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Touches arrive as finger events; the mouse synthesized from them would count twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // GL ES through EGL, which Mesa offers on X11 and Wayland alike.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(SDL_GetError());
    sdlStarted_ = true;
    // With no display SDL falls back to drivers that draw nowhere, and the game would run
    // unseen for ever. A driver asked for by name (SDL_VIDEODRIVER) is the caller's choice.
    if (!HasText(SDL_getenv("SDL_VIDEODRIVER"))) {
        const char* current = SDL_GetCurrentVideoDriver();
        const std::string_view driver = current ? current : "";
        if (driver == "offscreen" || driver == "dummy")
            return fail("no display found (neither DISPLAY nor WAYLAND_DISPLAY leads to one)");
    }
    startCounter_ = lastCounter_ = SDL_GetPerformanceCounter();

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    window_ =
        SDL_CreateWindow("Glyphery", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return fail(SDL_GetError());
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return fail(std::string("no OpenGL ES 3.0 context: ") + SDL_GetError());
    if (SDL_GL_MakeCurrent(window_, context_) != 0) return fail(SDL_GetError());
    if (SDL_GL_SetSwapInterval(1) != 0)
        LogConsole::Warning(std::string("no vsync: ") + SDL_GetError());

    renderer_ = std::make_unique<gl::GlRenderer>();
    std::string why;
    if (!renderer_->Init(&why)) return fail(why);
    UpdateSize();
    orientation_ =
        width_ >= height_ ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = AudioClip::kSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = 1024;
        const char* driver = SDL_GetCurrentAudioDriver();
        if (driver && std::string_view(driver) == "disk") {
            recorder_ = std::make_unique<Recorder>();
            want.callback = &Recorder::Fill;
            want.userdata = recorder_.get();
        }
        SDL_AudioSpec have{};
        audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (audioDevice_) SDL_PauseAudioDevice(audioDevice_, 0);
        recording_ = audioDevice_ && recorder_;
        if (!recording_) recorder_.reset();
    }
    if (!audioDevice_)
        LogConsole::Warning(std::string("no audio device (") + SDL_GetError() +
                            "); playing silent");
    mix_.reserve(AudioClip::kSampleRate / 2);
    return true;
}

double SdlBackend::realtimeSinceStartup() const {
    if (!sdlStarted_) return 0;
    if (fixedStep_) return fixedClock_;
    return static_cast<double>(SDL_GetPerformanceCounter() - startCounter_) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

bool SdlBackend::OpenURL(const std::string& url) {
    // A scripted run (tests, screenshots) plays by itself: no browser pops up from it.
    if (scripted_) {
        LogConsole::Info("scripted run: \"" + url + "\" is not opened");
        return true;
    }
    // SDL hands the address to the desktop's opener (xdg-open) without a shell.
    if (SDL_OpenURL(url.c_str()) != 0) {
        LogConsole::Warning("cannot open \"" + url + "\" in the browser: " + SDL_GetError());
        return false;
    }
    LogConsole::Info("opened \"" + url + "\" in the browser");
    return true;
}

void SdlBackend::SetCursorVisible(bool visible) {
    if (sdlStarted_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlBackend::SetPointerHand(bool hand) {
    if (!sdlStarted_) return;
    if (hand && !handCursor_) handCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    if (!hand && !arrowCursor_) arrowCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (SDL_Cursor* c = hand ? handCursor_ : arrowCursor_) SDL_SetCursor(c);
}

void SdlBackend::SetResolution(int width, int height, bool fullScreen) {
    if (!window_) return;
    // Full screen is the player's choice (F11) on a desktop: the game asks for its size
    // with "not full screen" every time it lays itself out, which must not undo it.
    if (fullScreen && !fullScreen_) ToggleFullScreen();
    // The game hands back the size it read; only a real change moves the window.
    if (fullScreen_ || width <= 0 || height <= 0 || (width == box_.width && height == box_.height))
        return;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const double sx = box_.width > 0 ? static_cast<double>(ww) / width_ : 1;
    const double sy = box_.height > 0 ? static_cast<double>(wh) / height_ : 1;
    SDL_SetWindowSize(window_, static_cast<int>(std::lround(width * sx)),
                      static_cast<int>(std::lround(height * sy)));
}

void SdlBackend::ToggleFullScreen() {
    if (!window_) return;
    const bool want = !fullScreen_;
    if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        LogConsole::Warning(std::string("cannot change full screen: ") + SDL_GetError());
        return;
    }
    fullScreen_ = want;
}

void SdlBackend::UseTouchScript(const std::vector<TouchEvent>& events) {
    scripted_ = true;
    fixedStep_ = true;
    script_ = events;
    std::stable_sort(script_.begin(), script_.end(),
                     [](const auto& a, const auto& b) { return a.frame < b.frame; });
    scriptPos_ = 0;
}

void SdlBackend::PrepareTexture(const TextureRef& texture, bool repeated) {
    if (renderer_) renderer_->Prepare(texture, repeated);
}

void SdlBackend::SetBackdrop(Color color) {
    if (renderer_) renderer_->SetBackdrop(color);
}

void SdlBackend::AddScreenshot(std::int64_t frame, std::string path) {
    screenshots_.emplace_back(frame, std::move(path));
    fixedStep_ = true;
}

void SdlBackend::UpdateSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w <= 0 || h <= 0 || (w == width_ && h == height_)) return;
    width_ = w;
    height_ = h;
    const ScreenBox box = FitScreen(w, h, fit_);
    box_ = {box.x, box.y, box.width, box.height};
    // A desktop has no orientation: every new window size flips between the two
    // landscape orientations, so the game's orientation test notices the change and
    // lays itself out again (a new shape of window may call for another layout even
    // where the game's box stays the same).
    orientation_ = orientation_ == ScreenOrientation::LandscapeLeft
                       ? ScreenOrientation::LandscapeRight
                       : ScreenOrientation::LandscapeLeft;
}

void SdlBackend::SetFit(ScreenFit fit) {
    fit_ = fit;
    const ScreenBox box = FitScreen(width_, height_, fit_);
    box_ = {box.x, box.y, box.width, box.height};
}

Vec2 SdlBackend::DrawableToGame(float x, float y) const {
    // A drag that leaves the picture goes on along its edge.
    return {std::clamp(x - static_cast<float>(box_.x), 0.0f, static_cast<float>(box_.width)),
            std::clamp(static_cast<float>(height_) - y - static_cast<float>(box_.y), 0.0f,
                       static_cast<float>(box_.height))};
}

bool SdlBackend::InBox(float x, float y) const {
    const float gx = x - static_cast<float>(box_.x);
    const float gy = static_cast<float>(height_) - y - static_cast<float>(box_.y);
    return gx >= 0 && gy >= 0 && gx < static_cast<float>(box_.width) &&
           gy < static_cast<float>(box_.height);
}

Vec2 SdlBackend::WindowToDrawable(float x, float y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    return {x * static_cast<float>(width_) / static_cast<float>(std::max(ww, 1)),
            y * static_cast<float>(height_) / static_cast<float>(std::max(wh, 1))};
}

int SdlBackend::PointerForFinger(std::int64_t fingerId, bool create) {
    for (const auto& [id, pointer] : touchIds_)
        if (id == fingerId) return pointer;
    if (!create) return -1;
    for (int p = 1; p < static_cast<int>(InputFrame::kMaxTouches); ++p)
        if (std::none_of(touchIds_.begin(), touchIds_.end(),
                         [p](const auto& e) { return e.second == p; })) {
            touchIds_.emplace_back(fingerId, p);
            return p;
        }
    return -1;
}

void SdlBackend::KeyDown(std::int32_t sym) {
    if (sym == SDLK_F11) {
        ToggleFullScreen();
        return;
    }
    if (sym == SDLK_ESCAPE && fullScreen_) ToggleFullScreen();
    // A scripted run plays from its script alone.
    if (scripted_) return;
    static constexpr std::pair<SDL_Keycode, Key> kKeys[] = {
        {SDLK_ESCAPE, Key::Escape},
        {SDLK_SPACE, Key::Space},
        {SDLK_RETURN, Key::Enter},
        {SDLK_KP_ENTER, Key::Enter},
        {SDLK_BACKSPACE, Key::Backspace},
        {SDLK_TAB, Key::Tab},
        {SDLK_UP, Key::Up},
        {SDLK_DOWN, Key::Down},
        {SDLK_LEFT, Key::Left},
        {SDLK_RIGHT, Key::Right},
        {SDLK_PAGEUP, Key::PageUp},
        {SDLK_PAGEDOWN, Key::PageDown},
    };
    for (const auto& [code, key] : kKeys)
        if (sym == code) keysDown_[static_cast<std::size_t>(key)] = true;
    // The key's letter in the keyboard's own layout; the keypad's digits too.
    if ((sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9) || sym == SDLK_SPACE)
        typed_ += static_cast<char>(sym);
    else if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        typed_ += static_cast<char>('1' + (sym - SDLK_KP_1));
    else if (sym == SDLK_KP_0)
        typed_ += '0';
}

void SdlBackend::PollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                closed_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSize();
                if (e.window.event == SDL_WINDOWEVENT_LEAVE) mouseOver_ = false;
                // A press whose release went to another window would hold a letter for
                // ever; losing the focus lets go where the pointer was.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseHeld_) {
                    mouseHeld_ = false;
                    if (!scripted_) pointers_.Push(0, TouchPhase::Ended, mousePixels_);
                }
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat) KeyDown(e.key.keysym.sym);
                break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.which == SDL_TOUCH_MOUSEID || scripted_) break;
                // preciseY carries a touchpad's fractions of a notch; a system set to
                // natural scrolling has already turned it the way the player chose.
                wheel_ += e.wheel.preciseY;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                const Vec2 at = WindowToDrawable(static_cast<float>(e.button.x),
                                                 static_cast<float>(e.button.y));
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                // A press on the bars beside the picture is no press of the game's.
                if (down ? mouseHeld_ || !InBox(at.x, at.y) : !mouseHeld_) break;
                mousePixels_ = DrawableToGame(at.x, at.y);
                mouseHeld_ = down;
                if (!scripted_)
                    pointers_.Push(0, down ? TouchPhase::Began : TouchPhase::Ended, mousePixels_);
                break;
            }
            case SDL_MOUSEMOTION: {
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                const Vec2 at = WindowToDrawable(static_cast<float>(e.motion.x),
                                                 static_cast<float>(e.motion.y));
                mousePixels_ = DrawableToGame(at.x, at.y);
                mouseOver_ = InBox(at.x, at.y);
                if (!scripted_ && mouseHeld_) pointers_.Push(0, TouchPhase::Moved, mousePixels_);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (scripted_) break;
                const float fx = e.tfinger.x * static_cast<float>(width_);
                const float fy = e.tfinger.y * static_cast<float>(height_);
                if (e.type == SDL_FINGERDOWN && !InBox(fx, fy)) break;
                const int pointer = PointerForFinger(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (pointer < 0) break;
                const Vec2 p = DrawableToGame(fx, fy);
                const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                         : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                  : TouchPhase::Moved;
                pointers_.Push(pointer, phase, p);
                if (e.type == SDL_FINGERUP)
                    std::erase_if(touchIds_, [&](const auto& t) { return t.second == pointer; });
                break;
            }
            default:
                break;
        }
    }
}

void SdlBackend::BuildInput(std::int64_t frame) {
    if (scripted_) {
        while (scriptPos_ < script_.size() && script_[scriptPos_].frame <= frame) {
            const auto& s = script_[scriptPos_++];
            if (s.key) {
                keysDown_[static_cast<std::size_t>(*s.key)] = true;
                if (*s.key == Key::Space) typed_ += ' ';
            } else if (s.wheel != 0 || !s.typed.empty()) {
                wheel_ += s.wheel;
                typed_ += s.typed;
            } else {
                pointers_.Push(s.pointer, s.phase, s.position);
            }
        }
    }
    pointers_.Advance();

    const bool wasHeld = frame_.mouseHeld[0];
    frame_ = InputFrame{};
    frame_.mousePosition = mousePixels_;
    // Runs on a fixed step (screenshots, scripts) show what they were told, not where the
    // desktop's pointer happens to rest.
    frame_.mouseOver = mouseOver_ && !scripted_ && !fixedStep_;
    frame_.mouseHeld[0] = mouseHeld_;
    frame_.mouseWentDown[0] = mouseHeld_ && !wasHeld;
    frame_.mouseWentUp[0] = !mouseHeld_ && wasHeld;
    pointers_.AddTouches(frame_);
    frame_.keyWentDown = keysDown_;
    keysDown_ = {};
    frame_.wheel = wheel_;
    wheel_ = 0;
    for (char c : typed_) frame_.Type(c);
    typed_.clear();
}

void SdlBackend::PumpAudio(double seconds) {
    std::size_t n = 0;
    if (fixedStep_) {
        // Fixed-step runs keep game time exact, so sound moves on by exactly one frame.
        n = AudioClip::kSampleRate / 60;
    } else if (audioDevice_) {
        const std::size_t queued = QueuedSamples();
        n = queued < kQueuedSamples ? kQueuedSamples - queued : 0;
    } else {
        silentSamples_ += seconds * AudioClip::kSampleRate;
        n = static_cast<std::size_t>(silentSamples_);
        silentSamples_ -= static_cast<double>(n);
    }
    if (n == 0) return;
    if (recording_) {
        // SDL's disk driver records what the game sends: a run waits for it, so the file
        // holds all of the game's sound however fast or slow the frames go.
        std::unique_lock<std::mutex> hold(recorder_->lock);
        recorder_->changed.wait(hold,
                                [this] { return recorder_->Buffered() <= kQueuedSamples * 2; });
    } else if (audioDevice_ && fixedStep_ && QueuedSamples() > kQueuedSamples * 4) {
        // A device that plays in real time drops what it could not take in time.
        SDL_ClearQueuedAudio(audioDevice_);
    }
    if (recording_) {
        // A recording says which sound starts where in it (counted from the game's first
        // sample), so what it holds can be told apart.
        const auto& played = AudioOut::history();
        for (; soundsLogged_ < played.size(); ++soundsLogged_)
            LogConsole::Info("recorded sound \"" + played[soundsLogged_].clip + "\" from sample " +
                             std::to_string(samplesSent_));
        samplesSent_ += n;
    }
    if (audioDevice_) {
        mix_.resize(n);
        AudioOut::Mix(mix_.data(), n);
        if (recording_ && !heardYet_) {
            // SDL writes silence of its own ahead of the game's (while the device opens):
            // the first sound the game made tells a reader where the game's begin.
            const auto first =
                std::find_if(mix_.begin(), mix_.end(), [](float v) { return v != 0; });
            if (first != mix_.end()) {
                heardYet_ = true;
                LogConsole::Info("recorded sound begins at sample " +
                                 std::to_string(samplesSent_ - n +
                                                static_cast<std::uint64_t>(first - mix_.begin())));
            }
        }
        Queue(mix_.data(), n);
    }
    AudioOut::Advance(n);
}

std::size_t SdlBackend::QueuedSamples() const {
    if (recorder_) {
        std::lock_guard<std::mutex> hold(recorder_->lock);
        return recorder_->Buffered();
    }
    return SDL_GetQueuedAudioSize(audioDevice_) / sizeof(float);
}

void SdlBackend::Queue(const float* samples, std::size_t n) {
    if (recorder_) {
        std::lock_guard<std::mutex> hold(recorder_->lock);
        recorder_->samples.insert(recorder_->samples.end(), samples, samples + n);
        recorder_->changed.notify_all();
        return;
    }
    SDL_QueueAudio(audioDevice_, samples, static_cast<Uint32>(n * sizeof(float)));
}

bool SdlBackend::BeginFrame(Engine& engine, double* dt, double* cpu0) {
    PollEvents();
    if (closed_) return false;
    UpdateSize();
    *dt = FrameSeconds();
    *cpu0 = ThreadCpuSeconds();
    BuildInput(engine.frameCount() + 1);
    Http::Poll();
    return true;
}

bool SdlBackend::Step(Engine& engine) {
    double dt = 0, cpu0 = 0;
    if (!BeginFrame(engine, &dt, &cpu0)) return false;
    engine.Iterate(dt);
    // A scene built at the end of this frame has run no step of its own: shown now it
    // would stand without its GUI pass for a frame. That frame is not drawn nor shown
    // (what drawing leaves behind, uploads and glyphs, is made as ever), and the next, the
    // scene's first whole one, follows at once (on a display that paces the swaps, a
    // refresh sooner). A screenshot asked for that frame still shows it; a second such
    // frame in a row is shown, so a scene that loads another every frame still shows.
    const std::int64_t frame = engine.frameCount();
    const bool shotDue = std::any_of(screenshots_.begin(), screenshots_.end(),
                                     [frame](const auto& s) { return s.first == frame; });
    heldBack_ = engine.sceneBuiltFrame() == frame && !heldBack_ && !shotDue;
    return EndFrame(engine, box_, box_.width, box_.height, frame, dt, cpu0, !heldBack_);
}

int SdlBackend::screenWidth() const {
    // As the headless backend that proved the game takes a recorded screen.
    if (watched_.active) return watched_.Fitted(fit_).width;
    return box_.width;
}

int SdlBackend::screenHeight() const {
    if (watched_.active) return watched_.Fitted(fit_).height;
    return box_.height;
}

void SdlBackend::Watch(const RecordedFrame& first) {
    watched_.Take(first);
}

bool SdlBackend::StepWatching(Engine& engine, RecordingPlayer* player,
                              bool (*resume)(const RecordedFrame&)) {
    // What the window's user pressed meanwhile is let go: the recording's input is played.
    double dt = 0, cpu0 = 0;
    if (!BeginFrame(engine, &dt, &cpu0)) return false;
    PlayWatched(engine, WatchStep{player, resume, dt, fixedStep_}, watched_, frame_);
    const gl::PixelBox box = gl::ScaledBox(width_, height_, watched_.width, watched_.height);
    return EndFrame(engine, box, watched_.width, watched_.height,
                    player ? player->framesPlayed() : 0, dt, cpu0, true);
}

double SdlBackend::FrameSeconds() {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    double dt = static_cast<double>(now - lastCounter_) / freq;
    lastCounter_ = now;
    frameStart_ = now;
    // A long stall (a dragged window, a breakpoint) must not fast-forward the game.
    dt = fixedStep_ ? kFixedFrameSeconds : std::clamp(dt, 0.0, 0.1);
    if (fixedStep_) fixedClock_ += dt;
    return dt;
}

bool SdlBackend::EndFrame(Engine& engine, const gl::PixelBox& box, int gameWidth, int gameHeight,
                          std::int64_t frame, double dt, double cpu0, bool show) {
    if (show)
        renderer_->Render(engine, box, gameWidth, gameHeight, width_, height_);
    else
        renderer_->RenderUnseen(engine, box, gameWidth, gameHeight, width_, height_);
    for (const auto& [at, path] : screenshots_) {
        if (at != frame) continue;
        renderer_->ReadPixels(width_, height_, pixels_);
        std::string error;
        if (gl::WritePng(path, width_, height_, pixels_, &error))
            LogConsole::Info("screenshot of frame " + std::to_string(frame) + ": " + path);
        else {
            LogConsole::Warning("screenshot: " + error);
            screenshotsOk_ = false;
        }
    }
    lastWorkSeconds_ = ThreadCpuSeconds() - cpu0;
    PumpAudio(dt);
    if (!show) return !closed_ && !engine.quitRequested();
    SDL_GL_SwapWindow(window_);
    shown_ = std::chrono::steady_clock::now();

    // Without a display that paces the swaps (vsync refused, a virtual screen), hold
    // the frame rate the game asked for instead of spinning. Fixed-step runs go flat out.
    if (!fixedStep_) {
        const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
        const int fps = targetFrameRate_ > 0 ? targetFrameRate_ : 60;
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart_) / freq;
        const double left = 1.0 / fps - spent;
        if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000));
    }
    return !closed_ && !engine.quitRequested();
}

}  // namespace eng::sdl
