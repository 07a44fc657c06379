// Pointer events as a window system delivers them, any number between two frames,
// turned into the touches of one frame at a time. The desktop and the browser backends
// share it, so a finger and the mouse (pointer 0) reach the game the same way on both.
#pragma once

#include <vector>

#include "platform/input.h"

namespace eng {

class PointerQueue {
  public:
    // An event of pointer `pointer` (0 the mouse, 1 and up fingers) at screen pixels.
    void Push(int pointer, TouchPhase phase, Vec2 position);
    // Starts the next frame: the pointers that ended leave, the rest stand still unless
    // an event moves them. Events that would hide another edge of the same pointer in
    // this frame (a press and its release together) wait for the next one.
    void Advance();
    // The touches of the frame, in the order they went down.
    void AddTouches(InputFrame& frame) const;
    bool down(int pointer) const;
    // Lets go of every pointer, where it is, as a cancel (the page lost the focus).
    void CancelAll();

  private:
    struct Event {
        int pointer;
        TouchPhase phase;
        Vec2 position;
    };
    struct Finger {
        int pointer;
        Vec2 position;
        TouchPhase phase;
    };
    std::vector<Event> pending_;
    std::vector<Finger> fingers_;
};

}  // namespace eng
