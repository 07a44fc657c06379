#include "platform/routine.h"

namespace eng {

bool Routine::Due(double gameTime) const {
    if (done()) return false;
    const RoutineWait& w = handle_.promise().wait;
    switch (w.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::NextFrame:
            return true;
        case RoutineWait::Kind::GameTime:
            return gameTime >= w.until;
        case RoutineWait::Kind::External:
            return w.external.done();
    }
    return true;
}

void Routine::Resume() {
    if (done()) return;
    // The handle is copied first: what the routine does may move this Routine object.
    Handle h = handle_;
    h.promise().wait = {};
    h.resume();
}

}  // namespace eng
