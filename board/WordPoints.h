// The points of a scored word, shown where the word lies as it flashes: a label that
// rises from the word, fades and removes itself.
#pragma once

#include "platform/object.h"

class WordPoints final : public eng::Behaviour {
  public:
    static constexpr float kRiseSpeed = 60;  // world units a second
    static constexpr float kSeconds = 1.2f;  // from the flash to gone
    static constexpr float kFadeSeconds = 0.4f;

    void OnFrame() override;

  private:
    float age_ = 0;
};
