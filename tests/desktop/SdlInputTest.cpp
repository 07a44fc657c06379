// The desktop backend's input and window handling, on SDL's offscreen video driver:
// the mouse and touch screens reach the game as touches, resizes as a new screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/engine.h"
#include "platform/sdl/SdlBackend.h"
#include "tests/desktop/Offscreen.h"

// SDL and Mesa keep allocations until the process ends; in the sanitizer build they
// would read as leaks of this test.
// The sanitizer runtime looks this name up.
extern "C" const char* __asan_default_options() {  // NOLINT(bugprone-reserved-identifier)
    return "detect_leaks=0";
}

namespace {

using eng::TouchPhase;

class SdlInput : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        if (!desktoptest::OpenOffscreen(backend, 1024, 768, &error))
            GTEST_SKIP() << "no offscreen GL ES 3 window here: " << error;
        engine = std::make_unique<eng::Engine>(backend);
    }
    void TearDown() override { engine.reset(); }

    // Positions are window pixels with y down, as SDL reports them. Motion and button events lay
    // out their fields differently within the SDL_Event union, so the type decides which member is
    // filled.
    static void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, with y down, not as
    // pixels.
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    // Runs one frame, which must not end the loop. The result refers to the backend's own input,
    // so read it before the next Step, which may change it.
    const eng::InputFrame& Step() {
        EXPECT_TRUE(backend.Step(*engine));
        return backend.input();
    }

    eng::sdl::SdlBackend backend;
    std::unique_ptr<eng::Engine> engine;
};

TEST_F(SdlInput, LeftButtonIsFingerZeroThroughAPress) {
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 700);
    const eng::InputFrame& f = Step();
    ASSERT_EQ(f.touchCount, 1u);
    EXPECT_EQ(f.touches[0].fingerId, 0);
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Began);
    // The window is 768 high, so y becomes 768 - 700 = 68.
    EXPECT_EQ(f.touches[0].position, (eng::Vec2{100, 68}));  // y up

    // No event arrives in this frame, yet the held button stays a touch and is reported as not
    // moving.
    EXPECT_EQ(Step().touches[0].phase, TouchPhase::Stationary);
    Mouse(SDL_MOUSEMOTION, 120, 600);
    Mouse(SDL_MOUSEMOTION, 130, 500);
    // Two motions in one frame become a single move to the last position, here (130, 768 - 500).
    const eng::InputFrame& moved = Step();
    ASSERT_EQ(moved.touchCount, 1u);
    EXPECT_EQ(moved.touches[0].phase, TouchPhase::Moved);
    EXPECT_EQ(moved.touches[0].position, (eng::Vec2{130, 268}));

    Mouse(SDL_MOUSEBUTTONUP, 130, 500);
    const eng::InputFrame& up = Step();
    // The released touch is still listed for one frame with its Ended phase and is gone in the
    // next.
    ASSERT_EQ(up.touchCount, 1u);
    EXPECT_EQ(up.touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(Step().touchCount, 0u);
}

TEST_F(SdlInput, ClickInsideOneFrameStillShowsThePressThenTheRelease) {
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    Mouse(SDL_MOUSEBUTTONUP, 10, 10);
    // Both events are queued before this frame, but only the press is shown. The release waits for
    // the next frame, as one touch has one phase a frame and the click would otherwise be lost.
    EXPECT_EQ(Step().touches[0].phase, TouchPhase::Began);
    const eng::InputFrame& f = Step();
    ASSERT_EQ(f.touchCount, 1u);
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(Step().touchCount, 0u);
}

TEST_F(SdlInput, MouseEventsMadeFromTouchesAreNotCountedTwice) {
    Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f);
    // SDL can make mouse events out of touches and marks them with this id. Without a check for it
    // the one finger would count as two touches.
    Mouse(SDL_MOUSEBUTTONDOWN, 512, 192, SDL_TOUCH_MOUSEID);
    const eng::InputFrame& f = Step();
    ASSERT_EQ(f.touchCount, 1u);
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Began);
    // The finger lies at 0.5 * 1024 = 512 and, with y turned round, at 768 - 0.25 * 768 = 576.
    EXPECT_EQ(f.touches[0].position, (eng::Vec2{512, 576}));
    EXPECT_NE(f.touches[0].fingerId, 0);  // the mouse keeps finger 0

    Finger(SDL_FINGERDOWN, 78, 0.25f, 0.5f);
    const eng::InputFrame& two = Step();
    ASSERT_EQ(two.touchCount, 2u);
    EXPECT_EQ(two.touches[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(two.touches[1].phase, TouchPhase::Began);

    Finger(SDL_FINGERUP, 77, 0.5f, 0.25f);
    Mouse(SDL_MOUSEBUTTONUP, 512, 192, SDL_TOUCH_MOUSEID);
    const eng::InputFrame& lifted = Step();
    // The lifted finger keeps its place for its last frame, so the count drops only in the step
    // after.
    ASSERT_EQ(lifted.touchCount, 2u);
    EXPECT_EQ(lifted.touches[0].phase, TouchPhase::Ended);
    const eng::InputFrame& left = Step();
    ASSERT_EQ(left.touchCount, 1u);  // the second finger moves up to index 0
    EXPECT_EQ(left.touches[0].position, (eng::Vec2{256, 384}));
}

TEST_F(SdlInput, EveryResizeShowsTheGameIn4To3AndIsANewOrientation) {
    EXPECT_EQ(backend.orientation(), eng::ScreenOrientation::LandscapeLeft);
    struct Case {
        int w, h;
        eng::gl::PixelBox box;  // y from the bottom
        eng::ScreenOrientation expected;
    };
    const auto L = eng::ScreenOrientation::LandscapeLeft;
    const auto R = eng::ScreenOrientation::LandscapeRight;
    // The box is the largest 4:3 one: 720 * 4 / 3 = 960 leaves (1280 - 960) / 2 = 160 on each
    // side, and 700 * 4 / 3 rounds down to 933 with 33 to its left. The expected orientation
    // alternates because each new size flips it, whatever the window's shape.
    for (const Case c : {Case{1280, 720, {160, 0, 960, 720}, R},  // bars left and right
                         Case{1000, 700, {33, 0, 933, 700}, L},
                         Case{600, 800, {0, 175, 600, 450}, R},   // bars above and below
                         Case{800, 601, {0, 0, 800, 601}, L}}) {  // within a pixel: whole
        SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), c.w, c.h);
        Step();
        // The boxes are in drawable pixels while the window is sized in window units, so the
        // expectations hold only where the two are equal.
        ASSERT_EQ(backend.drawableWidth(), c.w) << "no scaling of the drawable here";
        EXPECT_EQ(backend.box(), c.box) << c.w << "x" << c.h;
        EXPECT_EQ(backend.screenWidth(), c.box.width);
        EXPECT_EQ(backend.screenHeight(), c.box.height);
        EXPECT_EQ(backend.orientation(), c.expected) << c.w << "x" << c.h;
    }
    // The game handing back the size it read changes nothing.
    backend.SetResolution(800, 601, false);
    // A flip here would look like another resize to the game, which could then answer it again and
    // again.
    Step();
    EXPECT_EQ(backend.orientation(), L);
}

TEST_F(SdlInput, PointersMapIntoThePictureAndPressesOnTheBarsAreNone) {
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 1280, 720);  // picture at x 160..1120
    Step();
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 300);  // on the left bar
    EXPECT_EQ(Step().touchCount, 0u);
    // The release belongs to a press that was ignored. It gets a frame of its own, so that it is
    // handled before the next press.
    Mouse(SDL_MOUSEBUTTONUP, 100, 300);
    Step();
    Mouse(SDL_MOUSEBUTTONDOWN, 160 + 480, 720 - 100);
    const eng::InputFrame& down = Step();
    ASSERT_EQ(down.touchCount, 1u);
    // The picture's left edge is taken off: 640 - 160 = 480. The y is 720 - 620 = 100.
    EXPECT_EQ(down.touches[0].position, (eng::Vec2{480, 100}));
    // A drag out over the bar goes on along the picture's edge.
    Mouse(SDL_MOUSEMOTION, 1200, 50);
    const eng::InputFrame& moved = Step();
    ASSERT_EQ(moved.touchCount, 1u);
    // Window x 1200 lies past the picture's right edge at 1120, so x is held at the picture's
    // width of 960, while y follows on to 720 - 50 = 670.
    EXPECT_EQ(moved.touches[0].position, (eng::Vec2{960, 670}));
    Mouse(SDL_MOUSEBUTTONUP, 1200, 50);
    EXPECT_EQ(Step().touches[0].phase, TouchPhase::Ended);
    // 0.05 * 1280 = 64, left of the picture's edge at 160, so fingers follow the same rule as the
    // mouse.
    Finger(SDL_FINGERDOWN, 7, 0.05f, 0.5f);  // a finger on the left bar
    EXPECT_EQ(Step().touchCount, 0u);
}

TEST_F(SdlInput, F11TogglesFullScreenAndTheGameLayingItselfOutKeepsIt) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F11;
    SDL_PushEvent(&e);
    Step();
    ASSERT_TRUE(backend.fullScreen());
    // What the game's start-up service asks for after every new size.
    backend.SetResolution(backend.screenWidth(), backend.screenHeight(), false);
    Step();
    EXPECT_TRUE(backend.fullScreen());
    // Pushing copies the event into the queue, so the same one can be sent again as a second
    // press.
    SDL_PushEvent(&e);
    Step();
    EXPECT_FALSE(backend.fullScreen());
}

TEST_F(SdlInput, EscapeLeavesFullScreenAndReachesTheGameAsDoSpaceAndEnter) {
    // Sends only the press and never a release, so the key flags below have to clear by themselves
    // after a frame.
    auto key = [](SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
    };
    key(SDLK_F11);
    Step();
    ASSERT_TRUE(backend.fullScreen());
    key(SDLK_ESCAPE);
    // One press does both jobs in the same frame: the window leaves full screen and the game still
    // sees the key.
    const eng::InputFrame& f = Step();
    EXPECT_FALSE(backend.fullScreen());
    EXPECT_TRUE(f.keyWentDown[static_cast<std::size_t>(eng::Key::Escape)]);
    // In a window Escape stays in a window.
    key(SDLK_ESCAPE);
    EXPECT_TRUE(Step().keyWentDown[static_cast<std::size_t>(eng::Key::Escape)]);
    EXPECT_FALSE(backend.fullScreen());
    // A key is down in one frame only, and a held key's repeats are not presses.
    EXPECT_FALSE(Step().keyWentDown[static_cast<std::size_t>(eng::Key::Escape)]);
    // A press marked as a repeat sets no flag, even though no first press of Space came before it.
    key(SDLK_SPACE, true);
    EXPECT_FALSE(Step().keyWentDown[static_cast<std::size_t>(eng::Key::Space)]);
    struct Case {
        SDL_Keycode sym;
        eng::Key key;
    };
    for (const Case c : {Case{SDLK_SPACE, eng::Key::Space}, Case{SDLK_RETURN, eng::Key::Enter},
                         Case{SDLK_KP_ENTER, eng::Key::Enter}}) {
        key(c.sym);
        const eng::InputFrame& g = Step();
        EXPECT_TRUE(g.keyWentDown[static_cast<std::size_t>(c.key)]) << c.sym;
        // Exactly one flag may be set, which also shows that the key from the previous case has
        // been cleared. Return and the keypad's Enter share one flag.
        EXPECT_EQ(std::count(g.keyWentDown.begin(), g.keyWentDown.end(), true), 1) << c.sym;
    }
}

TEST_F(SdlInput, TheGameSKeysLettersDigitsAndTheWheelReachTheFrame) {
    auto key = [](SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    };
    struct Case {
        SDL_Keycode sym;
        eng::Key key;
    };
    for (const Case c :
         {Case{SDLK_BACKSPACE, eng::Key::Backspace}, Case{SDLK_TAB, eng::Key::Tab},
          Case{SDLK_UP, eng::Key::Up}, Case{SDLK_DOWN, eng::Key::Down},
          Case{SDLK_LEFT, eng::Key::Left}, Case{SDLK_RIGHT, eng::Key::Right},
          Case{SDLK_PAGEUP, eng::Key::PageUp}, Case{SDLK_PAGEDOWN, eng::Key::PageDown}}) {
        key(c.sym);
        const eng::InputFrame& g = Step();
        EXPECT_TRUE(g.keyWentDown[static_cast<std::size_t>(c.key)]) << c.sym;
        EXPECT_EQ(g.typedCount, 0u) << c.sym;
    }
    for (SDL_Keycode sym : {SDLK_q, SDLK_7, SDLK_SPACE, SDLK_KP_3, SDLK_KP_0, SDLK_MINUS}) key(sym);
    const eng::InputFrame& t = Step();
    EXPECT_EQ(std::string(t.typed.data(), t.typedCount), "Q7 30");
    EXPECT_EQ(Step().typedCount, 0u);

    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.y = 1;
    w.wheel.preciseY = 1;
    SDL_PushEvent(&w);
    w.wheel.y = 0;
    w.wheel.preciseY = 0.25f;  // a touchpad's part of a notch
    SDL_PushEvent(&w);
    EXPECT_FLOAT_EQ(Step().wheel, 1.25f);
    EXPECT_EQ(Step().wheel, 0);
}

TEST_F(SdlInput, ClosingTheWindowEndsTheLoop) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    // Called directly, since the fixture's Step expects the loop to go on.
    EXPECT_FALSE(backend.Step(*engine));
    EXPECT_TRUE(backend.closed());
}

TEST_F(SdlInput, ScriptedTouchesReplaceTheLivePointer) {
    backend.UseTouchScript({{1, 0, TouchPhase::Began, {5, 6}, {}, 0, {}},
                            {3, 0, TouchPhase::Ended, {5, 6}, {}, 0, {}}});
    Mouse(SDL_MOUSEBUTTONDOWN, 500, 500);
    const eng::InputFrame& f = Step();
    ASSERT_EQ(f.touchCount, 1u);
    EXPECT_EQ(f.touches[0].position, (eng::Vec2{5, 6}));
    EXPECT_EQ(Step().touches[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(Step().touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(Step().touchCount, 0u);
    // Scripted frames are exactly 1/60 s of game time.
    EXPECT_NEAR(engine->time(), 4.0 / 60, 1e-9);
}

}  // namespace
