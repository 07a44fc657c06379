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

// Rigid bodies, moved by our own small integrator each frame: gravity, impulses and
// axis constraints. Bodies do not collide with each other.
enum RigidbodyConstraints : int {
    kFreezeNone = 0,
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
};

class Rigidbody final : public Behaviour {
  public:
    float mass = 1;
    bool useGravity = true;
    Vec3 velocity{};
    Vec3 angularVelocity{};  // degrees per second about each axis
    int constraints = kFreezeNone;

    // The push of an explosion of the given force at position: along the line from the
    // explosion to the body, upwardsModifier moving that point down. A radius of 0 gives
    // the full force at any distance; otherwise it falls off linearly to 0 at the radius.
    void AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier = 0);

    void OnFrame() override;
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
// World units per second squared.
inline Vec3 gravity{0, -980, 0};
// The time over which a force acts as one push (the physics step of a fixed-step engine).
inline constexpr float kForceStep = 0.02f;

// The nearest collider on an active object whose layer is in the mask.
bool Raycast(const Ray& ray, RaycastHit& hit,
             float maxDistance = std::numeric_limits<float>::infinity(),
             std::uint32_t layerMask = kAllLayers);
}  // namespace Physics

}  // namespace eng
