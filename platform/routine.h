// Routines: C++20 coroutines owned by a behaviour.
//
//     eng::Routine LoadAfter(float s) { co_await eng::WaitSeconds(s); eng::Scenes::Load("x"); }
//     StartRoutine(LoadAfter(0.9f));
//
// A routine's first step runs at once, when it is called. The engine resumes it on the
// main thread, after the frame's per-frame steps, once its wait is over: seconds of
// game time, the next frame, or an external completion (a web reply). It ends with its
// owner and when a scene is loaded.
#pragma once

#include <exception>
#include <memory>
#include <utility>

#include "platform/coroutine.h"

namespace eng {

// Something a routine waits for that finishes outside the frame loop's clock (a reply).
class Completion {
  public:
    Completion() : done_(std::make_shared<bool>(false)) {}
    void Complete() { *done_ = true; }
    bool done() const { return *done_; }

  private:
    std::shared_ptr<bool> done_;
};

struct RoutineWait {
    enum class Kind { None, NextFrame, GameTime, External };
    Kind kind = Kind::None;
    double until = 0;     // game time, for GameTime
    Completion external;  // for External
};

class Routine {
  public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() {
            return Routine{coro::coroutine_handle<promise_type>::from_promise(*this)};
        }
        coro::suspend_never initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool done() const { return !handle_ || handle_.done(); }
    // True when the wait is over and the routine should be resumed.
    bool Due(double gameTime) const;
    // Resumes until the next wait or the end.
    void Resume();

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = wait; }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits the given seconds of game time (standing still while the time scale is 0).
detail::WaitAwaiter WaitSeconds(float seconds);
// Resumes in the next frame.
detail::WaitAwaiter NextFrame();
// Resumes in the first frame after the completion has been completed.
detail::WaitAwaiter WaitFor(const Completion& completion);

}  // namespace eng
