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
        const float w = h * aspect();
        return Mat4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Mat4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Mat4 Camera::worldToCameraMatrix() const {
    // View space looks along -z, as the projection expects; the camera looks along +z.
    const Transform& t = transform();
    const Mat4 cameraToWorld = Mat4::TRS(t.position(), t.rotation(), {1, 1, 1});
    return Mat4::Scale({1, 1, -1}) * cameraToWorld.Inverse();
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    const Transform& t = transform();
    const Quat rot = t.rotation();
    const Vec3 right = rot.Rotate({1, 0, 0});
    const Vec3 up = rot.Rotate({0, 1, 0});
    const Vec3 forward = rot.Rotate({0, 0, 1});
    const float w = pixelWidth(), h = pixelHeight();
    const float nx = w > 0 ? screen.x / w * 2 - 1 : 0;
    const float ny = h > 0 ? screen.y / h * 2 - 1 : 0;
    Ray ray;
    if (orthographic) {
        const float halfH = orthographicSize, halfW = halfH * aspect();
        ray.origin =
            t.position() + right * (nx * halfW) + up * (ny * halfH) + forward * nearClipPlane;
        ray.direction = forward;
    } else {
        const float tanHalf = std::tan(fieldOfView * kDeg2Rad / 2);
        const Vec3 dir = forward + right * (nx * tanHalf * aspect()) + up * (ny * tanHalf);
        ray.direction = dir.Normalized();
        ray.origin =
            t.position() + ray.direction * (nearClipPlane / Vec3::Dot(ray.direction, forward));
    }
    return ray;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const Transform& t = transform();
    const Quat rot = t.rotation();
    const Vec3 right = rot.Rotate({1, 0, 0});
    const Vec3 up = rot.Rotate({0, 1, 0});
    const Vec3 forward = rot.Rotate({0, 0, 1});
    const float w = pixelWidth(), h = pixelHeight();
    const float nx = w > 0 ? screen.x / w * 2 - 1 : 0;
    const float ny = h > 0 ? screen.y / h * 2 - 1 : 0;
    float halfH = orthographicSize;
    if (!orthographic) halfH = std::tan(fieldOfView * kDeg2Rad / 2) * screen.z;
    const float halfW = halfH * aspect();
    return t.position() + right * (nx * halfW) + up * (ny * halfH) + forward * screen.z;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Transform& t = transform();
    const Quat inv = t.rotation().Inverse();
    const Vec3 local = inv.Rotate(world - t.position());
    float halfH = orthographicSize;
    if (!orthographic) halfH = std::tan(fieldOfView * kDeg2Rad / 2) * local.z;
    const float halfW = halfH * aspect();
    const float nx = halfW != 0 ? local.x / halfW : 0;
    const float ny = halfH != 0 ? local.y / halfH : 0;
    return {(nx + 1) / 2 * pixelWidth(), (ny + 1) / 2 * pixelHeight(), local.z};
}

}  // namespace eng
