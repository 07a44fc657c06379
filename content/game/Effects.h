// Small behaviours of the scene's effects.
#pragma once

#include "platform/object.h"

namespace content {

// Removes its object after a time, so effects clean up after themselves.
class SelfDestruct final : public eng::Behaviour {
  public:
    float seconds = 1;
    void OnFirstFrame() override { eng::Destroy(&gameObject(), seconds); }
};

}  // namespace content
