// The lives left in a game, shown on a label.
#pragma once

#include "platform/object.h"
#include "platform/text.h"

class Lives final : public eng::Behaviour {
  public:
    int Value = 0;
    eng::Ref<eng::TextLabel> LivesDisplay;

    static eng::Ref<Lives> instance;
    static constexpr int MAXLIVES = 20;
    static int MaxLives;

    static int LivesGet();
    // Value += adj, clamped at 0 from below; shows and returns the new value.
    static int LivesAdj(int adj);
    // Value = MaxLives; shows.
    static void LivesSetMaximum();
    static Lives* Instance();

    void OnFirstFrame() override;

  private:
    void Show();
};
