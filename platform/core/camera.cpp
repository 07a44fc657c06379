/*
 * Builds the view and projection matrices and converts points between pixels and the world. The
 * conversions work from the half extents of the view: half the height is orthographicSize, or
 * tan(fov / 2) times the depth in perspective, and half the width is that times aspect(). Object
 * scale plays no part in them.
 */
#include "platform/camera.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/screen.h"

namespace eng {

Camera* Camera::main() {
    auto* e = Engine::current();
    if (!e) return nullptr;
    for (const auto& o : e->objects()) {
        if (o->destroyed() || o->tag != "MainCamera" || !o->activeInHierarchy()) continue;
        // A disabled camera does not end the search; the next tagged object in the engine's list
        // is tried.
        if (auto* c = o->GetComponent<Camera>(); c && c->enabled) return c;
    }
    return nullptr;
}

float Camera::pixelWidth() const {
    return static_cast<float>(Screen::width());
}
float Camera::pixelHeight() const {
    return static_cast<float>(Screen::height());
}

float Camera::aspect() const {
    if (aspectOverride > 0) return aspectOverride;
    const float h = pixelHeight();
    return h > 0 ? pixelWidth() / h : 1.0f;
}

Mat4 Camera::projectionMatrix() const {
    if (orthographic) {
        const float h = orthographicSize;
        // With size 384 on a 1024 by 768 screen, w is 512.
        const float w = h * aspect();
        return Mat4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Mat4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Mat4 Camera::worldToCameraMatrix() const {
    // View space looks along -z, as the projection expects; the camera looks along +z.
    const Transform& t = transform();
    const Mat4 cameraToWorld = Mat4::TRS(t.position(), t.rotation(), {1, 1, 1});
    // The inverse brings the world into the camera's axes first; the flip of z then follows.
    return Mat4::Scale({1, 1, -1}) * cameraToWorld.Inverse();
}

namespace {

// The camera's axes in the world and a screen point in normalized device units.
struct ViewPoint {
    Vec3 right, up, forward;
    float nx, ny;
};

ViewPoint Locate(const Camera& c, Vec2 screen) {
    const Quat rot = c.transform().rotation();
    const float w = c.pixelWidth(), h = c.pixelHeight();
    // Maps pixels to -1..1: x = 768 on a width of 1024 gives 0.5. A screen without size yields 0,
    // the centre.
    return {rot.Rotate({1, 0, 0}), rot.Rotate({0, 1, 0}), rot.Rotate({0, 0, 1}),
            w > 0 ? screen.x / w * 2 - 1 : 0, h > 0 ? screen.y / h * 2 - 1 : 0};
}

}  // namespace

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    const ViewPoint v = Locate(*this, screen);
    const Vec3 eye = transform().position();
    Ray ray;
    if (orthographic) {
        const float halfH = orthographicSize, halfW = halfH * aspect();
        ray.origin =
            eye + v.right * (v.nx * halfW) + v.up * (v.ny * halfH) + v.forward * nearClipPlane;
        ray.direction = v.forward;
    } else {
        const float tanHalf = std::tan(fieldOfView * kDeg2Rad / 2);
        const Vec3 dir =
            v.forward + v.right * (v.nx * tanHalf * aspect()) + v.up * (v.ny * tanHalf);
        ray.direction = dir.Normalized();
        // The ray is tilted, so it must run further than nearClipPlane to reach the near plane.
        // Dividing by the cosine does that: at a cosine of 0.5, a plane at 0.3 is met after 0.6.
        ray.origin = eye + ray.direction * (nearClipPlane / Vec3::Dot(ray.direction, v.forward));
    }
    return ray;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const ViewPoint v = Locate(*this, {screen.x, screen.y});
    float halfH = orthographicSize;
    // At depth 0 the perspective view shrinks to a point, so every pixel maps to the camera's
    // position.
    if (!orthographic) halfH = std::tan(fieldOfView * kDeg2Rad / 2) * screen.z;
    const float halfW = halfH * aspect();
    return transform().position() + v.right * (v.nx * halfW) + v.up * (v.ny * halfH) +
           v.forward * screen.z;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Transform& t = transform();
    const Quat inv = t.rotation().Inverse();
    const Vec3 local = inv.Rotate(world - t.position());
    float halfH = orthographicSize;
    // Behind a perspective camera local.z is negative, which mirrors x and y, so callers need to
    // check the sign of the returned z.
    if (!orthographic) halfH = std::tan(fieldOfView * kDeg2Rad / 2) * local.z;
    const float halfW = halfH * aspect();
    const float nx = halfW != 0 ? local.x / halfW : 0;
    const float ny = halfH != 0 ? local.y / halfH : 0;
    return {(nx + 1) / 2 * pixelWidth(), (ny + 1) / 2 * pixelHeight(), local.z};
}

}  // namespace eng
