// Forwards touches that land on physics objects to a receiver object, as the engine's
// pointer-press message with the hit object as its argument.
#pragma once

#include "platform/object.h"

class OnTouchDown final : public eng::Behaviour {
  public:
    eng::Ref<eng::GameObject> HitFunction;

    void OnFrame() override;
};
