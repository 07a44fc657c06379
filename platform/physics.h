// Colliders and ray casts.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/camera.h"
#include "platform/math.h"
#include "platform/object.h"

namespace eng {

// The message an object's behaviours receive when a pointer presses on its collider.
inline constexpr std::string_view kPointerPressMessage = "OnPointerPress";

class BoxCollider final : public Component {
public:
    Vec3 center{};
    Vec3 size{1, 1, 1};
    bool enabled = true;
};

struct RaycastHit {
    BoxCollider* collider = nullptr;
    GameObject* gameObject() const { return collider ? &collider->gameObject() : nullptr; }
    Vec3 point{};
    Vec3 normal{};
    float distance = 0;
};

namespace Physics {
inline constexpr std::uint32_t kAllLayers = ~0u;

// The nearest collider on an active object whose layer is in the mask.
bool Raycast(const Ray& ray, RaycastHit& hit,
             float maxDistance = std::numeric_limits<float>::infinity(),
             std::uint32_t layerMask = kAllLayers);
}  // namespace Physics

}  // namespace eng
