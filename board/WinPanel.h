// The points won by the current turn's words, before they move into the score.
#pragma once

#include "board/CounterPanel.h"

class WinPanel final : public CounterPanel<WinPanel> {
  public:
    static constexpr const char* kName = "WinPanel";

    static int WinGet() { return Get("WinGet"); }
    // Value += adj, clamped at 0 from below; shows and returns the new value.
    static int WinAdj(int adj) { return Adj("WinAdj", adj); }
};
