// The fuse's path: six marker objects joined into one line that the spark walks along.
#pragma once

#include <vector>

#include "platform/lines.h"
#include "platform/object.h"

class SparkPath final : public eng::Behaviour {
  public:
    static constexpr int segments = 50;

    bool loop = true;
    std::vector<eng::Vec3> points;

    // The path as a line object, shared with Spark. It lives under the main camera's
    // object and is never drawn: only its point-at-fraction is used. None until the
    // path's first frame has run (and again once its scene has gone).
    static eng::Ref<eng::Line> line;

    void OnFirstFrame() override;
};
