#include "platform/physics.h"

#include <cmath>

#include "platform/time.h"

namespace eng {

void Rigidbody::AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier) {
    const Vec3 centre = transform().position();
    const Vec3 from = position - Vec3{0, upwardsModifier, 0};
    const Vec3 d = centre - from;
    const float dist = d.Length();
    float strength = force;
    if (radius > 0) {
        if (dist >= radius) return;
        strength *= 1 - dist / radius;
    }
    const Vec3 dir = dist > 0 ? d * (1 / dist) : Vec3{0, 1, 0};
    const float m = mass > 0 ? mass : 1;
    velocity += dir * (strength * Physics::kForceStep / m);
    // A little spin about the free axes, from where the push meets the body.
    angularVelocity += Vec3{dir.y, -dir.x, dir.x} * (strength * Physics::kForceStep / m * 0.5f);
}

void Rigidbody::OnFrame() {
    const float dt = Time::deltaTime();
    if (dt <= 0) return;
    if (useGravity) velocity += Physics::gravity * dt;
    if (constraints & kFreezePositionX) velocity.x = 0;
    if (constraints & kFreezePositionY) velocity.y = 0;
    if (constraints & kFreezePositionZ) velocity.z = 0;
    if (constraints & kFreezeRotationX) angularVelocity.x = 0;
    if (constraints & kFreezeRotationY) angularVelocity.y = 0;
    if (constraints & kFreezeRotationZ) angularVelocity.z = 0;
    Transform& t = transform();
    t.SetPosition(t.position() + velocity * dt);
    const Vec3 w = angularVelocity * dt;
    if (w.x != 0 || w.y != 0 || w.z != 0) t.SetRotation(Quat::Euler(w.x, w.y, w.z) * t.rotation());
}

}  // namespace eng
