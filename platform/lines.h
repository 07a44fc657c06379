// Lines through lists of points, drawn into the scene as objects of their own.
//
// Lines::Make creates an object named after the line with a Line renderer on it; the
// points are in that object's space, so the object can be parented and moved like any
// other. Nothing is drawn until Draw3D; SetActive shows or hides the drawn line.
#pragma once

#include <string>
#include <vector>

#include "platform/renderer.h"

namespace eng {

enum class LineType { Continuous, Discrete };  // one stroke through all points, or pairs
enum class LineJoins { None, Weld };

class Line final : public Renderer {
  public:
    std::vector<Vec3> points;
    float width = 1;
    LineType type = LineType::Continuous;
    LineJoins joins = LineJoins::None;
    // Texture repeats along the stroke: texture lengths per world unit times this.
    float textureScale = 0;
    Color color{};

    // Builds (or rebuilds) the drawn line from the points.
    void Draw3D() {
        drawn_ = true;
        ++version_;
    }
    bool drawn() const { return drawn_; }
    unsigned version() const { return version_; }
    // Shows or hides the drawn line.
    void SetActive(bool active) { enabled = active; }
    bool active() const { return enabled; }

    // Total length of the stroke (of all segments for a discrete line).
    float Length() const;
    // The point at that fraction (0 to 1) of the length, in the line object's space.
    Vec3 GetPoint01(float fraction) const;

  private:
    bool drawn_ = false;
    unsigned version_ = 0;
};

namespace Lines {
Line* Make(std::string name, std::vector<Vec3> points, MaterialRef material, float width,
           LineType type, LineJoins joins = LineJoins::None);
}  // namespace Lines

}  // namespace eng
