// The burning fuse of a turn: a spark travelling along SparkPath's line toward the OK
// button, and the countdown label beside it.
#pragma once

#include <algorithm>
#include <string>

#include "platform/audio.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/text.h"

class Spark final : public eng::Behaviour {
  public:
    float dist = 0;   // fraction of the fuse burnt, 0 to 1
    float count = 0;  // seconds left, as last computed
    eng::Ref<eng::TextLabel> CountDownText;
    float BombTime = 90;  // length of the fuse in seconds
    bool running = false;

    // The last seconds warn: the countdown turns WarnColour and pulses, and TickSound
    // plays as each whole second goes; BurnOutSound plays when the fuse burns out,
    // before the grid explodes. Both play through the spark's own sound source.
    float WarnSeconds = 10;
    eng::Color WarnColour{1.0f, 0.25f, 0.2f, 1};
    float PulseScale = 0.3f;  // how much bigger the countdown is at each second's start
    eng::AudioClipRef TickSound;
    eng::AudioClipRef BurnOutSound;

    // Seconds left; 0 or less once the fuse has burnt out.
    float GetBombTime() const { return count; }
    // Stops the fuse where it is; the label keeps its last value.
    void StopBombTime() {
        running = false;
        Warn(false, 0);
    }
    // Starts a full fuse; count follows on the spark's next step.
    void ResetBombTime() {
        dist = 0;
        running = true;
        Warn(false, 0);
    }
    // Starts the fuse with this many seconds left (a kept turn resumed).
    void ResumeBombTime(float secondsLeft) {
        ResetBombTime();
        if (BombTime > 0) dist = std::clamp(1 - secondsLeft / BombTime, 0.0f, 1.0f);
    }
    // The countdown shows this much left while the fuse stands (a kept turn's reveal).
    void ShowTimeLeft(float secondsLeft);
    // Seconds left as the spark's next step would count them (0 to BombTime).
    float TimeLeft() const { return BombTime - BombTime * dist; }
    bool warning() const { return warning_; }

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    void Warn(bool on, float pulse);
    void ShowCount();
    void Play(const eng::AudioClipRef& clip);

    std::string labelText_;
    bool warning_ = false;
    bool burntOut_ = false;
    int lastWhole_ = 0;  // whole seconds left as last counted, for the ticks
    eng::Color labelColour_{};
    eng::Vec3 labelScale_{1, 1, 1};  // reused every frame, so the countdown does not allocate
};
