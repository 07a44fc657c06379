#include "platform/core/Watching.h"

#include "platform/engine.h"

namespace eng {

void PlayWatched(Engine& engine, const WatchStep& step, WatchedScreen& screen, InputFrame& input) {
    input = InputFrame{};
    RecordingPlayer* player = step.player;
    if (!player) {
        engine.Iterate(step.seconds);
        return;
    }
    if (player->finished()) {
        if (!player->paused()) engine.Iterate(step.seconds * player->speed());
        return;
    }
    auto play = [&](const RecordedFrame& f) {
        if (f.resumed && step.resume) {
            if (!step.resume(f)) {
                player->SetPaused(true);
                return;
            }
            engine.IterateTicks(0);
        }
        screen.Take(f);
        input = RecordedInput(f);
        engine.IterateTicks(f.ticks);
        input = InputFrame{};
    };
    if (step.fixedStep)
        player->Step(play);
    else
        player->Advance(step.seconds, play);
}

}  // namespace eng
