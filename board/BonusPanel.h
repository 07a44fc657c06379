// The bonus points of the current turn, before they move into the win.
#pragma once

#include "board/CounterPanel.h"

class BonusPanel final : public CounterPanel<BonusPanel> {
  public:
    static constexpr const char* kName = "BonusPanel";

    static int BonusGet() { return Get("BonusGet"); }
    // Value += adj, clamped at 0 from below; shows and returns the new value.
    static int BonusAdj(int adj) { return Adj("BonusAdj", adj); }
    // Value = val as given (no clamp); shows.
    static void BonusSet(int val) { Set("BonusSet", val); }
};
