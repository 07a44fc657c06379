// The burning fuse of a turn: a spark travelling along SparkPath's line toward the OK
// button, and the countdown label beside it.
#pragma once

#include <string>

#include "platform/object.h"
#include "platform/text.h"

class Spark final : public eng::Behaviour {
  public:
    float dist = 0;   // fraction of the fuse burnt, 0 to 1
    float count = 0;  // seconds left, as last computed
    eng::Ref<eng::TextLabel> CountDownText;
    float BombTime = 90;  // length of the fuse in seconds
    bool running = false;

    // Seconds left; 0 or less once the fuse has burnt out.
    float GetBombTime() const { return count; }
    // Stops the fuse where it is; the label keeps its last value.
    void StopBombTime() { running = false; }
    // Starts a full fuse; count follows on the spark's next step.
    void ResetBombTime() {
        dist = 0;
        running = true;
    }

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    std::string labelText_;  // reused every frame, so the countdown does not allocate
};
