// The points won by the current turn's words, before they move into the score.
#pragma once

#include "platform/object.h"
#include "platform/text.h"

class WinPanel final : public eng::Behaviour {
  public:
    int Value = 0;
    eng::Ref<eng::TextLabel> SpriteDisplay;

    static eng::Ref<WinPanel> instance;

    static int WinGet();
    // Value += adj, clamped at 0 from below; shows and returns the new value.
    static int WinAdj(int adj);

    void OnFirstFrame() override;

  private:
    void Show();
};
