// The bonus points of the current turn, before they move into the win.
#pragma once

#include "platform/object.h"
#include "platform/text.h"

class BonusPanel final : public eng::Behaviour {
  public:
    int Value = 0;
    eng::Ref<eng::TextLabel> SpriteDisplay;

    static eng::Ref<BonusPanel> instance;

    static int BonusGet();
    // Value += adj, clamped at 0 from below; shows and returns the new value.
    static int BonusAdj(int adj);
    // Value = val as given (no clamp); shows.
    static void BonusSet(int val);

    void OnFirstFrame() override;

  private:
    void Show();
};
