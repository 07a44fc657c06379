// Routines: their first step at once, the waits, and their end with the owner or a load.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "tests/engine/Probe.h"
#include "tests/harness/Harness.h"

namespace {

using enginetest::Hook;

// What a routine did, read by the test after the routine (or its owner) is gone.
struct Trace {
    // Mark adds to this list and the next together, so one index gives the frame and the game time
    // of the same resumption.
    std::vector<std::int64_t> resumedAt;  // frame numbers
    std::vector<double> resumedTime;      // game times
    bool started = false;
    bool finished = false;
    bool unwound = false;  // the routine's frame was destroyed
};

// Marks the trace when the routine's frame goes, ended or not.
struct Unwind {
    Trace* t;
    // Runs when the coroutine ends and also when it is destroyed while suspended. It writes
    // through the pointer, so the Trace must outlive the routine.
    ~Unwind() { t->unwound = true; }
};

void Mark(Trace* t) {
    t->resumedAt.push_back(eng::Time::frameCount());
    t->resumedTime.push_back(eng::Time::timeAsDouble());
}

eng::Routine WaitThenMark(Trace* t, float seconds) {
    // Declared first, so it lives in the coroutine's frame from before the first wait. If the
    // routine is stopped at the wait, unwound becomes true while finished stays false, and the
    // tests tell the two ends apart by that.
    Unwind u{t};
    t->started = true;
    co_await eng::WaitSeconds(seconds);
    Mark(t);
    t->finished = true;
}

eng::Routine EveryFrame(Trace* t, int times) {
    Unwind u{t};
    t->started = true;
    for (int i = 0; i < times; ++i) {
        co_await eng::NextFrame();
        Mark(t);
    }
    t->finished = true;
}

// The completion is taken by value, so the coroutine keeps its own copy across the wait. Copies
// share their state: the tests call Complete on theirs and this routine wakes.
eng::Routine AwaitCompletion(Trace* t, eng::Completion c) {
    Unwind u{t};
    t->started = true;
    co_await eng::WaitFor(c);
    Mark(t);
    t->finished = true;
}

class Routines : public ::testing::Test {
  protected:
    Hook* MakeOwner(const std::string& name = "owner") {
        return eng::CreateGameObject(name)->AddComponent<Hook>();
    }
    // Declared before the harness: routines still running when it goes write to them.
    Trace t, a, b;
    harness::Harness h;
};

TEST_F(Routines, FirstStepRunsAtOnce) {
    Hook* owner = MakeOwner();
    owner->StartRoutine(WaitThenMark(&t, 1));
    EXPECT_TRUE(t.started);
    EXPECT_FALSE(t.finished);
    EXPECT_EQ(h.engine().routineCount(), 1u);
}

TEST_F(Routines, RoutineWithoutAWaitEndsInItsFirstStep) {
    Hook* owner = MakeOwner();
    owner->StartRoutine(WaitThenMark(&t, 0));
    // By the end of this frame a wait of zero seconds is over, and the finished routine is both
    // freed and no longer counted.
    h.Step();
    EXPECT_TRUE(t.finished);
    EXPECT_TRUE(t.unwound);
    EXPECT_EQ(h.engine().routineCount(), 0u);
}

TEST_F(Routines, WaitSecondsResumesOnceThatMuchGameTimeHasPassed) {
    MakeOwner()->StartRoutine(WaitThenMark(&t, 0.5f));
    // A frame lasts 1/60 s, so 29 frames make 0.483 s and the 30th makes 0.5 s. The time is
    // compared exactly below, so game time must not gather rounding errors over the frames.
    h.Step(29);
    EXPECT_FALSE(t.finished);
    h.Step();
    ASSERT_TRUE(t.finished);
    EXPECT_EQ(t.resumedAt, (std::vector<std::int64_t>{30}));
    EXPECT_EQ(t.resumedTime[0], 0.5);
    EXPECT_TRUE(t.unwound);
}

TEST_F(Routines, WaitSecondsStandsStillWhileTheTimeScaleIsZero) {
    MakeOwner()->StartRoutine(WaitThenMark(&t, 0.5f));
    h.Step(10);
    eng::Time::SetTimeScale(0);
    // These 600 frames add no game time. The wait needs 30 moving frames: 10 have gone by, 19 more
    // leave it one short and the next ends it.
    h.Step(600);
    EXPECT_FALSE(t.finished);
    eng::Time::SetTimeScale(1);
    h.Step(19);
    EXPECT_FALSE(t.finished);
    h.Step();
    EXPECT_TRUE(t.finished);
    EXPECT_EQ(t.resumedTime[0], 0.5);
}

TEST_F(Routines, WaitSecondsFollowsAFasterTimeScale) {
    eng::Time::SetTimeScale(2);
    MakeOwner()->StartRoutine(WaitThenMark(&t, 0.5f));
    // At twice the speed a frame adds 1/30 s, so half a second takes 15 frames.
    h.Step(14);
    EXPECT_FALSE(t.finished);
    h.Step();
    EXPECT_TRUE(t.finished);
}

TEST_F(Routines, NextFrameResumesOnceInEachFollowingFrame) {
    MakeOwner()->StartRoutine(EveryFrame(&t, 3));
    // Two frames more than the routine needs, to show that it is not resumed again once it has
    // ended.
    h.Step(5);
    EXPECT_EQ(t.resumedAt, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_TRUE(t.finished);
}

TEST_F(Routines, RoutineStartedInAPerFrameStepWaitsForTheNextFrame) {
    Hook* owner = MakeOwner();
    owner->onFrame = [&] {
        // Routines are resumed after the per-frame steps of the same frame, so a new one could be
        // picked up at once in frame 2. It must wait for frame 3.
        if (eng::Time::frameCount() == 2) owner->StartRoutine(EveryFrame(&t, 2));
    };
    h.Step(5);
    EXPECT_EQ(t.resumedAt, (std::vector<std::int64_t>{3, 4}));
}

TEST_F(Routines, RoutineStartedInAPerFrameStepWaitsItsFullTime) {
    Hook* owner = MakeOwner();
    owner->onFrame = [&] {
        if (eng::Time::frameCount() == 1) owner->StartRoutine(WaitThenMark(&t, 0.26f));
    };
    h.Step(60);
    ASSERT_TRUE(t.finished);
    // Started at 1/60 s, due at 0.2767 s: the first frame at or after it is 17 (0.2833 s).
    EXPECT_EQ(t.resumedAt, (std::vector<std::int64_t>{17}));
}

TEST_F(Routines, WaitForResumesInTheFirstFrameAfterTheCompletion) {
    eng::Completion reply;
    MakeOwner()->StartRoutine(AwaitCompletion(&t, reply));
    h.Step(10);
    EXPECT_FALSE(t.finished);
    reply.Complete();
    EXPECT_FALSE(t.finished);  // not from inside Complete: on the main loop's time
    h.Step();
    EXPECT_TRUE(t.finished);
    EXPECT_EQ(t.resumedAt, (std::vector<std::int64_t>{11}));
}

TEST_F(Routines, WaitForIgnoresTheTimeScale) {
    eng::Completion reply;
    MakeOwner()->StartRoutine(AwaitCompletion(&t, reply));
    // The clock that WaitSeconds goes by stands still here, yet the completion is still noticed in
    // the next frame.
    eng::Time::SetTimeScale(0);
    reply.Complete();
    h.Step();
    EXPECT_TRUE(t.finished);
}

TEST_F(Routines, RoutineEndsWithItsOwner) {
    Hook* owner = MakeOwner();
    owner->StartRoutine(WaitThenMark(&t, 0.5f));
    h.Step(5);
    eng::Destroy(&owner->gameObject());
    h.Step();
    EXPECT_TRUE(t.unwound);
    EXPECT_EQ(h.engine().routineCount(), 0u);
    // Well past the half second the wait was for, so a routine that was still alive would have
    // finished by now.
    h.Step(60);
    EXPECT_FALSE(t.finished);
}

TEST_F(Routines, RoutineEndsWhenOnlyItsOwningBehaviourIsDestroyed) {
    Hook* owner = MakeOwner();
    owner->StartRoutine(EveryFrame(&t, 100));
    h.Step(2);
    // Destroys the component alone; its game object stays. This takes effect at the end of the
    // next frame, after the routines have run, which is why frame 3 still counts.
    eng::Destroy(owner);
    h.Step(3);
    EXPECT_TRUE(t.unwound);
    EXPECT_EQ(t.resumedAt.size(), 3u);  // frames 1, 2 and 3; the destruction came after 3
    EXPECT_FALSE(t.finished);
}

TEST_F(Routines, StopAllRoutinesEndsThem) {
    Hook* owner = MakeOwner();
    owner->StartRoutine(EveryFrame(&a, 100));
    owner->StartRoutine(WaitThenMark(&b, 10));
    h.Step();
    owner->StopAllRoutines();
    // Checked before any Step: unlike the destruction of the owner, stopping frees the routines at
    // once, whether they wait for a frame or for a time.
    EXPECT_TRUE(a.unwound);
    EXPECT_TRUE(b.unwound);
    h.Step(2);
    EXPECT_EQ(a.resumedAt.size(), 1u);
}

TEST_F(Routines, SceneLoadEndsEveryRoutineEvenOfKeptObjects) {
    eng::Scenes::Register("EngineRoutineScene", [] { eng::CreateGameObject("fresh"); });
    Hook* owner = MakeOwner("kept");
    eng::KeepAcrossLoads(&owner->gameObject());
    eng::Ref<Hook> ref(owner);
    owner->StartRoutine(WaitThenMark(&t, 1));
    h.Step(5);
    eng::Scenes::Load("EngineRoutineScene");
    h.Step();
    EXPECT_TRUE(t.unwound);
    // The reference turns null when its object is destroyed. That it is still set shows the kept
    // owner survived, so the load itself ended the routine and not the loss of its owner.
    EXPECT_NE(ref, nullptr);
    h.Step(120);
    EXPECT_FALSE(t.finished);
}

}  // namespace
