// Text labels drawn into the scene. The text shown changes only when it is committed.
#pragma once

#include <string>

#include "platform/renderer.h"

namespace eng {

enum class TextAnchor {
    LowerLeft,
    LowerCenter,
    LowerRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    UpperLeft,
    UpperCenter,
    UpperRight
};

class TextLabel final : public Renderer {
  public:
    std::string text;
    Color color{};
    float size = 32;  // height of a line in world units
    TextAnchor anchor = TextAnchor::MiddleCenter;
    bool bold = false;

    // Rebuilds what the label shows from text.
    void Commit() {
        shown_ = text;
        ++version_;
    }
    const std::string& shownText() const { return shown_; }
    unsigned version() const { return version_; }

  private:
    std::string shown_;
    unsigned version_ = 0;
};

}  // namespace eng
