// Lays a screen out again whenever the game's screen changes shape, size or safe area
// (a phone turned, a window resized). The scene's builder lays the screen out once
// itself; this component repeats that whenever Gen reports a new layout, before any
// other per-frame step of the frame, so every behaviour reads the new places in the
// same frame.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/object.h"

class ScreenLayout final : public eng::Behaviour {
  public:
    // Writes the screen's positions and sizes for the shape in force into its fields.
    std::function<void()> LayOut;

    void OnCreate() override;
    void OnFrame() override;
    int ExecutionOrder() const override { return -100; }

    // Runs LayOut now if the layout changed since the last run; true if it ran.
    bool Refresh();

  private:
    std::uint32_t seen_ = 0;
};
