// Sprites, lines and rigid bodies.
#include <algorithm>
#include <cmath>

#include "platform/lines.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/sprites.h"
#include "platform/time.h"

namespace eng {

// ---- sprites -------------------------------------------------------------------------

void Sprite::SetSprite(std::string_view name) {
    // A missing collection gives -1 and so takes the same path as an unknown name: a warning, with
    // the face left as it was.
    const int id = collection ? collection->IndexOf(name) : -1;
    if (id < 0) {
        LogConsole::Warning("sprite collection " +
                            (collection ? collection->name : std::string("(none)")) +
                            " has no sprite \"" + std::string(name) + "\"");
        return;
    }
    faceId = id;
}

void Sprite::SetSprite(SpriteCollectionRef newCollection, std::string_view name) {
    // The collection has to change first, because the lookup by name searches the current one.
    collection = std::move(newCollection);
    SetSprite(name);
}

const SpriteFace* Sprite::face() const {
    // faceId and collection can be set separately, so the index is checked at each use. The
    // pointer returned leads into the collection's vector and should not be kept while faces may
    // be added or removed.
    if (!collection || faceId < 0 || static_cast<std::size_t>(faceId) >= collection->faces.size())
        return nullptr;
    return &collection->faces[static_cast<std::size_t>(faceId)];
}

std::string_view Sprite::faceName() const {
    const SpriteFace* f = face();
    return f ? std::string_view(f->name) : std::string_view{};
}

// ---- lines ---------------------------------------------------------------------------

float Line::Length() const {
    float total = 0;
    // Discrete points form separate pairs, 0-1 and 2-3, so the gap from 1 to 2 adds no length.
    // Other types join each point to the next.
    const std::size_t step = type == LineType::Discrete ? 2 : 1;
    for (std::size_t i = 0; i + 1 < points.size(); i += step)
        total += (points[i + 1] - points[i]).Length();
    return total;
}

Vec3 Line::GetPoint01(float fraction) const {
    if (points.empty()) return {};
    if (points.size() == 1) return points[0];
    // The fraction is of length, not of point count. For x = 0, 1 and 4 the length is 4, so 0.5
    // aims at 2; the first segment covers 1, and (2 - 1) / 3 of the second lands on x = 2.
    const float target = std::clamp(fraction, 0.0f, 1.0f) * Length();
    float walked = 0;
    const std::size_t step = type == LineType::Discrete ? 2 : 1;
    for (std::size_t i = 0; i + 1 < points.size(); i += step) {
        const Vec3 a = points[i], b = points[i + 1];
        const float seg = (b - a).Length();
        // Zero-length segments are passed over, as they would divide by zero.
        if (walked + seg >= target && seg > 0) return a + (b - a) * ((target - walked) / seg);
        walked += seg;
    }
    // Reached when rounding leaves the sum just short of the target, or when no segment has
    // length. In a discrete line with an odd count the last point belongs to no pair, so the line
    // ends at the one before it.
    return type == LineType::Discrete && points.size() % 2 == 1 ? points[points.size() - 2]
                                                                : points.back();
}

Line* Lines::Make(std::string name, std::vector<Vec3> points, MaterialRef material, float width,
                  LineType type, LineJoins joins) {
    GameObject* go = CreateGameObject(name);
    // Null is passed on to the caller, who must test for it.
    if (!go) return nullptr;
    auto* line = go->AddComponent<Line>();
    line->points = std::move(points);
    line->material = std::move(material);
    line->width = width;
    line->type = type;
    line->joins = joins;
    return line;
}

// ---- rigid bodies --------------------------------------------------------------------

void Rigidbody::AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier) {
    const Vec3 centre = transform().position();
    // A positive modifier lowers the source of the blast, which tilts the push upwards.
    const Vec3 from = position - Vec3{0, upwardsModifier, 0};
    const Vec3 d = centre - from;
    const float dist = d.Length();
    float strength = force;
    if (radius > 0) {
        if (dist >= radius) return;
        // Falls off linearly: with radius 10 and distance 4, a force of 100 becomes 60. A radius
        // of zero or less means full force at any distance.
        strength *= 1 - dist / radius;
    }
    // A body exactly at the source has no direction to be pushed in, so it goes straight up.
    const Vec3 dir = dist > 0 ? d * (1 / dist) : Vec3{0, 1, 0};
    const float m = mass > 0 ? mass : 1;
    // Changes the velocity at once by a fixed time step, not by the frame's time, so a blast needs
    // a single call.
    velocity += dir * (strength * Physics::kForceStep / m);
    // A little spin about the free axes, from where the push meets the body.
    angularVelocity += Vec3{dir.y, -dir.x, dir.x} * (strength * Physics::kForceStep / m * 0.5f);
}

void Rigidbody::OnFrame() {
    const float dt = Time::deltaTime();
    // When game time stands still, velocities are kept and nothing moves.
    if (dt <= 0) return;
    if (useGravity) velocity += Physics::gravity * dt;
    // The freezes follow gravity and precede the move, so neither gravity nor an earlier push can
    // shift a frozen axis.
    if (constraints & kFreezePositionX) velocity.x = 0;
    if (constraints & kFreezePositionY) velocity.y = 0;
    if (constraints & kFreezePositionZ) velocity.z = 0;
    if (constraints & kFreezeRotationX) angularVelocity.x = 0;
    if (constraints & kFreezeRotationY) angularVelocity.y = 0;
    if (constraints & kFreezeRotationZ) angularVelocity.z = 0;
    Transform& t = transform();
    // Uses the velocity already updated for this frame, which keeps stepped motion steadier than
    // using the old one.
    t.SetPosition(t.position() + velocity * dt);
    const Vec3 w = angularVelocity * dt;
    // The new turn goes on the left, so it is about the outer axes and not the body's own. A body
    // without spin is left untouched, which spares its rotation needless rounding.
    if (w.x != 0 || w.y != 0 || w.z != 0) t.SetRotation(Quat::Euler(w.x, w.y, w.z) * t.rotation());
}

}  // namespace eng

namespace eng {

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vec3{});
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const auto a = static_cast<std::size_t>(triangles[i]);
        const auto b = static_cast<std::size_t>(triangles[i + 1]);
        const auto c = static_cast<std::size_t>(triangles[i + 2]);
        // Skips a triangle that names a vertex out of range; a negative index turns huge in the
        // cast and is caught too.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // The cross product is twice the triangle's area long, so summing before normalising lets
        // larger triangles weigh more in a shared vertex.
        const Vec3 n = Vec3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals) n = n.Normalized();
    // Raised on every recalculation, even one that yields the same values, so a changed number
    // does not prove changed data.
    ++version;
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = {};
    } else {
        // Starts from a real vertex, not from zero: for x from 5 to 7 a zero start would wrongly
        // give 0 to 7.
        boundsMin = boundsMax = vertices[0];
        for (const Vec3& v : vertices) {
            boundsMin = {std::min(boundsMin.x, v.x), std::min(boundsMin.y, v.y),
                         std::min(boundsMin.z, v.z)};
            boundsMax = {std::max(boundsMax.x, v.x), std::max(boundsMax.y, v.y),
                         std::max(boundsMax.z, v.z)};
        }
    }
    ++version;
}

}  // namespace eng
