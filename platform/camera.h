// Cameras: projection, and conversions between screen pixels and the world.
//
// A camera looks along its own +z axis (larger z lies farther away), with +y up and +x
// to the right. Screen pixels have their origin at the bottom-left.
#pragma once

#include <cstdint>

#include "platform/math.h"
#include "platform/object.h"

namespace eng {

struct Ray {
    Vec3 origin{};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera final : public Component {
  public:
    bool orthographic = true;
    float orthographicSize = 384;  // half the view's height in world units
    float fieldOfView = 60;        // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0, 0, 0, 1};
    bool clearColor = true;
    int depth = 0;                    // cameras draw in increasing depth
    std::uint32_t cullingMask = ~0u;  // bit per render layer
    bool enabled = true;
    // Width over height of the view; 0 follows the screen. A fixed value stretches the
    // view over screens of another shape.
    float aspectOverride = 0;

    // The first enabled camera on a live, active object tagged "MainCamera".
    static Camera* main();

    float aspect() const;
    float pixelWidth() const;
    float pixelHeight() const;

    Mat4 projectionMatrix() const;
    Mat4 worldToCameraMatrix() const;

    Ray ScreenPointToRay(Vec2 screen) const;
    // z of the argument is the distance from the camera along its view direction.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // z of the result is the distance from the camera along its view direction.
    Vec3 WorldToScreenPoint(Vec3 world) const;
};

}  // namespace eng
