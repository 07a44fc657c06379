// The widget kit's buttons of a screen as the keyboard and the mouse meet them, like the
// picture buttons of the menu screens: each shown button joins Gen's keyboard focus
// (arrows and Tab move the highlight frame to it, Enter and Space press it), and the
// one under the mouse stands a little forward with the pointer a hand over it.
#pragma once

#include <vector>

#include "platform/object.h"

class CanvasButtons final : public eng::Behaviour {
  public:
    // Objects holding a ui::Button and its picture; hidden ones are passed over.
    std::vector<eng::Ref<eng::GameObject>> buttons;

    void OnFrame() override;
    // After the layout (-100), before the buttons' own touch tests.
    int ExecutionOrder() const override { return -50; }
};
