/*
 * Casts a ray against the box colliders of the current engine's live objects and reports the
 * nearest hit. Objects are filtered by state and layer, then the ray is taken into each box's
 * local space and clipped against its three pairs of faces. The hit is written only when a
 * candidate wins, so it stays untouched when the result is false.
 */
#include "platform/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace eng {

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask) {
    auto* e = Engine::current();
    if (!e) return false;
    bool found = false;
    // Limits and distances are values of the ray parameter, so they are lengths only when the
    // direction has length 1.
    float best = maxDistance;
    for (const auto& o : e->objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        // The range check comes first because shifting a 32-bit value by a negative count or by 32
        // or more is undefined.
        if (o->layer < 0 || o->layer > 31 || !(layerMask & (1u << o->layer))) continue;
        for (const auto& c : o->components()) {
            auto* box = dynamic_cast<BoxCollider*>(c.get());
            if (!box || !box->enabled) continue;
            // Slab test in the box's own space; the ray parameter is the same in both.
            const Mat4 toLocal = o->transform().worldToLocal();
            const Vec3 lo = toLocal.MultiplyPoint(ray.origin);
            const Vec3 ld = toLocal.MultiplyVector(ray.direction);
            const Vec3 mn = box->center - box->size * 0.5f;
            const Vec3 mx = box->center + box->size * 0.5f;
            float tNear = -std::numeric_limits<float>::infinity();
            float tFar = std::numeric_limits<float>::infinity();
            int axisNear = 0;
            float signNear = -1;
            const float o3[3] = {lo.x, lo.y, lo.z}, d3[3] = {ld.x, ld.y, ld.z};
            const float mn3[3] = {mn.x, mn.y, mn.z}, mx3[3] = {mx.x, mx.y, mx.z};
            bool miss = false;
            for (int a = 0; a < 3 && !miss; ++a) {
                // A ray parallel to this pair of faces would divide by about zero: it misses if it
                // starts outside them, and otherwise they don't limit it.
                if (std::fabs(d3[a]) < 1e-12f) {
                    if (o3[a] < mn3[a] || o3[a] > mx3[a]) miss = true;
                    continue;
                }
                float t1 = (mn3[a] - o3[a]) / d3[a];
                float t2 = (mx3[a] - o3[a]) / d3[a];
                float sign = -1;
                // t1 must be the entry. For faces at -1 and 1, x = -5 with direction 1 gives 4 and
                // 6 and a normal of -1; from x = 5 with direction -1 they come as 6 and 4, are
                // swapped, and the normal is 1.
                if (t1 > t2) {
                    std::swap(t1, t2);
                    sign = 1;
                }
                if (t1 > tNear) {
                    tNear = t1;
                    axisNear = a;
                    signNear = sign;
                }
                tFar = std::min(tFar, t2);
                // The ray has left one pair of faces before entering another, so it passes the box
                // by.
                if (tNear > tFar) miss = true;
            }
            // A negative exit means the whole box lies behind the origin.
            if (miss || tFar < 0) continue;
            const float t = tNear >= 0 ? tNear : 0;  // a ray that starts inside hits at once
            // A hit exactly at maxDistance counts; between equal hits the first one found stays.
            if (t > best || (found && t == best)) continue;
            found = true;
            best = t;
            hit.collider = box;
            hit.distance = t;
            hit.point = ray.GetPoint(t);
            Vec3 n{};
            (axisNear == 0 ? n.x : axisNear == 1 ? n.y : n.z) = signNear;
            hit.normal = o->transform().rotation().Rotate(n).Normalized();
        }
    }
    return found;
}

}  // namespace eng
