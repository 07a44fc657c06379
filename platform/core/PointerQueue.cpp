#include "platform/core/PointerQueue.h"

#include <algorithm>

namespace eng {
namespace {

bool IsEdge(TouchPhase p) {
    return p == TouchPhase::Began || p == TouchPhase::Ended || p == TouchPhase::Cancelled;
}

}  // namespace

void PointerQueue::Push(int pointer, TouchPhase phase, Vec2 position) {
    pending_.push_back({pointer, phase, position});
}

void PointerQueue::Advance() {
    std::erase_if(fingers_, [](const Finger& f) {
        return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Cancelled;
    });
    for (Finger& f : fingers_) f.phase = TouchPhase::Stationary;

    // A press and its release in the same frame would hide the press; an edge that
    // meets another edge of the same pointer waits for the next frame, with all that
    // came after it.
    std::size_t used = 0;
    for (; used < pending_.size(); ++used) {
        const Event& e = pending_[used];
        auto it = std::find_if(fingers_.begin(), fingers_.end(),
                               [&](const Finger& f) { return f.pointer == e.pointer; });
        if (it != fingers_.end() && IsEdge(e.phase) && IsEdge(it->phase)) break;
        if (e.phase == TouchPhase::Began) {
            if (it == fingers_.end())
                fingers_.push_back({e.pointer, e.position, TouchPhase::Began});
            else
                *it = {e.pointer, e.position, TouchPhase::Moved};
            continue;
        }
        if (it == fingers_.end()) continue;  // a release or move of a pointer not down
        it->position = e.position;
        if (e.phase == TouchPhase::Moved) {
            if (it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
        } else {
            it->phase = e.phase;
        }
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

void PointerQueue::AddTouches(InputFrame& frame) const {
    for (const Finger& f : fingers_) frame.AddTouch({f.pointer, f.position, f.phase});
}

bool PointerQueue::down(int pointer) const {
    return std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) {
        return f.pointer == pointer && f.phase != TouchPhase::Ended &&
               f.phase != TouchPhase::Cancelled;
    });
}

void PointerQueue::CancelAll() {
    for (const Finger& f : fingers_)
        pending_.push_back({f.pointer, TouchPhase::Cancelled, f.position});
}

}  // namespace eng
