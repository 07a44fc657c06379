// The shared pointer state refreshed by the per-frame service, and OnTouchDown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glue/Gen.h"
#include "glue/OnTouchDown.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/screen.h"
#include "tests/harness/Harness.h"

namespace {

// The service first reads the pointers on frame 31 and the menu is loaded on frame 32; a touch
// queued and judged earlier would leave the state at its initial values.
constexpr int kServing = 32;  // start-up done and the menu loaded

// Snapshot of the shared pointer statics, so that one comparison covers a whole frame. `down` is a
// bit mask: 1 for pointer 0, 2 for pointer 1, 3 for both. The four flags are edges that hold for a
// single frame.
struct PointerState {
    std::int32_t down;
    bool pressed0, pressed1, released0, released1;

    static PointerState Now() {
        return {Gen::down, Gen::presseddown[0], Gen::presseddown[1], Gen::pressedup[0],
                Gen::pressedup[1]};
    }
    // Every field must match, so a test that expects one edge also fails when another edge turns
    // up unasked.
    bool operator==(const PointerState&) const = default;
};

// Googletest prints a failed comparison through this operator. The flags come out as digit pairs,
// so presseddown=01 means that only pointer 1 went down.
std::ostream& operator<<(std::ostream& os, const PointerState& s) {
    return os << "down=" << s.down << " presseddown=" << s.pressed0 << s.pressed1
              << " pressedup=" << s.released0 << s.released1;
}

constexpr PointerState kIdle{0, false, false, false, false};

class Pointer : public ::testing::Test {
  protected:
    void SetUp() override {
        h.Start();
        h.Step(kServing);
    }
    // Input queued before the call is taken in by this step. Each call uses up one frame, so two
    // calls in a row look at two different frames.
    PointerState StepAndRead() {
        h.Step();
        return PointerState::Now();
    }
    harness::Harness h;
};

TEST_F(Pointer, OneFingerGivesOneFrameOfEachEdge) {
    EXPECT_EQ(PointerState::Now(), kIdle);
    h.Down(0, 100, 200);
    EXPECT_EQ(StepAndRead(), (PointerState{1, true, false, false, false}));
    EXPECT_EQ(Gen::cursor[0], (eng::Vec2{100, 200}));
    // Nothing is queued in these frames: the finger stays down by itself, the bit stays set and
    // the press edge must not come back.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(StepAndRead(), (PointerState{1, false, false, false, false}));
    h.Move(0, 110, 210);
    EXPECT_EQ(StepAndRead(), (PointerState{1, false, false, false, false}));
    EXPECT_EQ(Gen::cursor[0], (eng::Vec2{110, 210}));
    h.Up(0, 120, 220);
    EXPECT_EQ(StepAndRead(), (PointerState{0, false, false, true, false}));
    EXPECT_EQ(StepAndRead(), kIdle);
    EXPECT_EQ(StepAndRead(), kIdle);
}

// Only a new touch changes the cursor, so code that runs after the finger has lifted can still
// read where it was.
TEST_F(Pointer, WithNoTouchesTheLastPositionStays) {
    h.Tap(300, 400);
    h.Step(5);
    EXPECT_EQ(Gen::down, 0);
    EXPECT_EQ(Gen::cursor[0], (eng::Vec2{300, 400}));
}

// The first finger is already resting when the second lands, so `down` goes from 1 to 3 and only
// pointer 1 gets a press edge. Lifting the second takes away its 2 and leaves 1.
TEST_F(Pointer, TwoFingersSetBothBitsAndLiftingTheSecondLeavesOne) {
    h.Down(0, 10, 10);
    h.Step();
    h.Down(1, 50, 60);
    EXPECT_EQ(StepAndRead(), (PointerState{3, false, true, false, false}));
    EXPECT_EQ(Gen::cursor[1], (eng::Vec2{50, 60}));
    EXPECT_EQ(StepAndRead(), (PointerState{3, false, false, false, false}));
    h.Up(1, 55, 65);
    EXPECT_EQ(StepAndRead(), (PointerState{1, false, false, false, true}));
    EXPECT_EQ(StepAndRead(), (PointerState{1, false, false, false, false}));
    EXPECT_EQ(Gen::cursor[1], (eng::Vec2{55, 65}));  // kept after lifting
}

TEST_F(Pointer, BothFingersDownInOneFrame) {
    h.Down(0, 10, 10);
    h.Down(1, 20, 20);
    EXPECT_EQ(StepAndRead(), (PointerState{3, true, true, false, false}));
}

// A pointer follows the finger that went down on it: lifting or cancelling the first
// finger never hands pointer 0 (and a drag with it) to the second.
TEST_F(Pointer, LiftingTheFirstFingerLeavesTheSecondOnPointerOne) {
    h.Down(0, 10, 10);
    h.Down(1, 90, 80);
    h.Step();
    h.Up(0, 10, 10);
    EXPECT_EQ(StepAndRead(), (PointerState{2, false, false, true, false}));
    h.Move(1, 95, 85);
    EXPECT_EQ(StepAndRead(), (PointerState{2, false, false, false, false}));
    EXPECT_EQ(Gen::cursor[0], (eng::Vec2{10, 10}));
    EXPECT_EQ(Gen::cursor[1], (eng::Vec2{95, 85}));
    // The next finger down takes the free pointer 0, with its press.
    h.Down(2, 300, 300);
    EXPECT_EQ(StepAndRead(), (PointerState{3, true, false, false, false}));
    EXPECT_EQ(Gen::cursor[0], (eng::Vec2{300, 300}));
}

TEST_F(Pointer, CancellingTheFirstFingerFreesPointerZeroWhateverTheSecondDoes) {
    h.Down(0, 10, 10);
    h.Step();
    h.Down(1, 90, 80);
    h.Step();
    h.Cancel(0, 20, 20);
    EXPECT_EQ(StepAndRead(), (PointerState{3, false, false, false, false}));
    h.Move(1, 200, 200);
    EXPECT_EQ(StepAndRead(), (PointerState{2, false, false, false, false}));
    EXPECT_EQ(Gen::cursor[0], (eng::Vec2{20, 20}));
    h.Up(1, 200, 200);
    EXPECT_EQ(StepAndRead(), (PointerState{0, false, false, false, true}));
}

TEST_F(Pointer, AFingerLandingAsAnotherLiftsWaitsForAFreePointer) {
    h.Down(0, 10, 10);
    h.Step();
    h.Up(0, 10, 10);
    h.Down(1, 50, 50);
    EXPECT_EQ(StepAndRead(), (PointerState{2, false, true, true, false}));
    EXPECT_EQ(Gen::cursor[1], (eng::Vec2{50, 50}));
}

TEST_F(Pointer, ThirdFingerIsIgnored) {
    h.Down(0, 1, 1);
    h.Down(1, 2, 2);
    h.Down(2, 3, 3);
    EXPECT_EQ(StepAndRead(), (PointerState{3, true, true, false, false}));
    EXPECT_EQ(Gen::cursor[1], (eng::Vec2{2, 2}));
}

// The cancelled touch is still listed for this frame, so its bit and position are updated as for a
// held finger. Its bit then goes without pressedup, so code that ends a gesture only on that edge
// would miss a cancel.
TEST_F(Pointer, CancelledTouchKeepsItsBitAndRaisesNoEdge) {
    h.Down(0, 10, 10);
    h.Step();
    h.Cancel(0, 12, 12);
    EXPECT_EQ(StepAndRead(), (PointerState{1, false, false, false, false}));
    EXPECT_EQ(Gen::cursor[0], (eng::Vec2{12, 12}));
    EXPECT_EQ(StepAndRead(), kIdle);  // gone from the list the frame after
}

// Ten frames are well short of the half-second wait, so the finger is down on the screen but
// nothing has read it yet.
TEST(PointerBeforeStartUp, StateKeepsItsInitialValues) {
    harness::Harness h;
    h.Start();
    h.Down(0, 10, 10);
    h.Step(10);
    EXPECT_EQ(PointerState::Now(), kIdle);
    EXPECT_EQ(Gen::cursor[0], (eng::Vec2{0, 0}));
}

// ---- mouse source ----------------------------------------------------------------------------

class MousePointer : public Pointer {
  protected:
    // The source is switched only after the base set-up, when start-up is over and the pointer
    // state is idle.
    void SetUp() override {
        Pointer::SetUp();
        Gen::usingmouse = true;
    }
    // The last argument is the held flag, true here only on the frame of the press. The tests
    // still expect the bit to stay set until the release, so it follows the two edges and not this
    // flag.
    void Mouse(eng::Vec2 at, int button, bool wentDown, bool wentUp) {
        h.backend().QueueMouse(at, button, wentDown, wentUp, wentDown);
    }
};

TEST_F(MousePointer, LeftButtonDrivesPointerZeroAndTheCursorFollowsAlways) {
    Mouse({100, 100}, 0, false, false);
    EXPECT_EQ(StepAndRead(), kIdle);
    EXPECT_EQ(Gen::cursor[0], (eng::Vec2{100, 100}));  // read even with no button held
    Mouse({110, 120}, 0, true, false);
    EXPECT_EQ(StepAndRead(), (PointerState{1, true, false, false, false}));
    EXPECT_EQ(Gen::cursor[0], (eng::Vec2{110, 120}));
    Mouse({130, 140}, 0, false, false);
    EXPECT_EQ(StepAndRead(), (PointerState{1, false, false, false, false}));
    EXPECT_EQ(Gen::cursor[0], (eng::Vec2{130, 140}));
    Mouse({150, 160}, 0, false, true);
    EXPECT_EQ(StepAndRead(), (PointerState{0, false, false, true, false}));
    EXPECT_EQ(StepAndRead(), kIdle);
}

// The right button differs from a second finger: its position is taken at the press only, goes
// back to (0, 0) at the release, and pressedup[1] stays false.
TEST_F(MousePointer, RightButtonSetsPointerOneAndClearsItWithoutAReleaseEdge) {
    Mouse({200, 300}, 1, true, false);
    EXPECT_EQ(StepAndRead(), (PointerState{2, false, true, false, false}));
    EXPECT_EQ(Gen::cursor[1], (eng::Vec2{200, 300}));
    Mouse({250, 350}, 1, false, false);
    EXPECT_EQ(StepAndRead(), (PointerState{2, false, false, false, false}));
    EXPECT_EQ(Gen::cursor[1], (eng::Vec2{200, 300}));  // only set when it goes down
    Mouse({260, 360}, 1, false, true);
    EXPECT_EQ(StepAndRead(), kIdle);  // no pressedup[1]
    EXPECT_EQ(Gen::cursor[1], (eng::Vec2{0, 0}));
}

// Both events are queued before one step, so the edges of the two buttons must arrive in the same
// frame.
TEST_F(MousePointer, BothButtonsTogether) {
    Mouse({5, 5}, 0, true, false);
    Mouse({5, 5}, 1, true, false);
    EXPECT_EQ(StepAndRead(), (PointerState{3, true, true, false, false}));
}

TEST_F(MousePointer, TouchesAreNotReadWhileTheMouseIsTheSource) {
    h.Down(0, 40, 40);
    EXPECT_EQ(StepAndRead(), kIdle);
}

// ---- GUI space -------------------------------------------------------------------------------

TEST(PointerGuiSpace, TopLeftPixelOfATallScreenIsNearTheGuiOrigin) {
    harness::Harness h(768, 1024);
    h.Start();
    h.Step(kServing);
    h.Down(0, 0, 1023);
    h.Step();
    const eng::Vec2 p = Gen::cursor[0];
    const float guiX = p.x / Gen::RatioX;
    const float guiY = (static_cast<float>(eng::Screen::height()) - p.y) / Gen::RatioY;
    EXPECT_EQ(guiX, 0);
    // One pixel down from the top, in GUI units.
    EXPECT_FLOAT_EQ(guiY, 1 / Gen::RatioY);
}

// ---- OnTouchDown -----------------------------------------------------------------------------

class PressReceiver : public eng::Behaviour {
  public:
    std::vector<std::string> hits;
    // get_if gives null when the message carries something other than an object; that case and a
    // null object are both recorded as "?", so a wrong argument shows up as a failed comparison
    // instead of a crash.
    void OnMessage(std::string_view name, const eng::MessageArg& arg) override {
        auto* const* object = std::get_if<eng::GameObject*>(&arg);
        hits.push_back(std::string(name) + ":" + (object && *object ? (*object)->name : "?"));
    }
};

class TouchForwarding : public Pointer {
  protected:
    void SetUp() override {
        Pointer::SetUp();
        eng::GameObject* cam = eng::CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        // The middle of the 1024 x 768 screen, so that touch pixels and world x and y agree and
        // the tests can aim with the tile's own coordinates.
        cam->transform().localPosition = {512, 384, 0};
        cam->AddComponent<eng::Camera>();

        eng::GameObject* tile = eng::CreateGameObject("Tile");
        tile->transform().localPosition = {300, 300, 50};
        // The box reaches 32 units to each side of (300, 300), so it takes touches from 268 to 332
        // on both axes; (310, 290) hits it and (600, 600) does not.
        tile->AddComponent<eng::BoxCollider>()->size = {64, 64, 10};

        receiver = eng::CreateGameObject("Receiver")->AddComponent<PressReceiver>();
        forwarder = eng::CreateGameObject("Forwarder")->AddComponent<OnTouchDown>();
        forwarder->HitFunction = &receiver->gameObject();
    }
    // Both pointers only observe components of objects the engine holds. Once the receiver's
    // object is destroyed, this one must not be read again.
    PressReceiver* receiver = nullptr;
    OnTouchDown* forwarder = nullptr;
};

// The message belongs to the beginning of a touch: resting and moving on the tile add nothing,
// while a second finger has a beginning of its own and brings the count to two.
TEST_F(TouchForwarding, BeganTouchOnAColliderSendsThePressMessage) {
    h.Down(0, 310, 290);
    h.Step();
    const std::string expected = std::string(eng::kPointerPressMessage) + ":Tile";
    EXPECT_EQ(receiver->hits, (std::vector<std::string>{expected}));
    h.Step(3);  // a resting finger is no new press
    h.Move(0, 305, 295);
    h.Step();
    EXPECT_EQ(receiver->hits.size(), 1u);
    h.Down(1, 300, 300);  // a second finger lands on it too
    h.Step();
    EXPECT_EQ(receiver->hits.size(), 2u);
}

TEST_F(TouchForwarding, TouchBesideTheColliderSendsNothing) {
    h.Down(0, 600, 600);
    h.Step();
    EXPECT_TRUE(receiver->hits.empty());
}

// Each Destroy is followed by a step so that it has taken effect before the next touch. Finger 0
// is never lifted, so the second press uses finger 1 to get a fresh beginning. The test passes by
// reaching its end.
TEST_F(TouchForwarding, WithoutAReceiverOrACameraNothingBreaks) {
    eng::Destroy(&receiver->gameObject());
    h.Step();
    h.Down(0, 300, 300);
    h.Step();
    eng::Destroy(eng::Find("Main Camera"));
    h.Step();
    h.Down(1, 300, 300);
    h.Step();
    SUCCEED();
}

}  // namespace
