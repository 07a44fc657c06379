// The press feedback of one key of the on-screen keyboard: a tapped key dips and comes
// back up a tenth of a second later.
#pragma once

#include "platform/math.h"
#include "platform/object.h"

class HighScoreKey final : public eng::Behaviour {
  public:
    eng::Vec3 StartPos{};
    float uptime = 0;
    bool hit = false;

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnMessage(std::string_view name, const eng::MessageArg& arg) override;
    void HitKey(eng::Vec3 normal);
};
