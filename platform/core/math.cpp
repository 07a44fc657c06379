/*
 * Builds rotations and 4x4 transforms and applies them to points and vectors. Matrices are stored
 * by column, m[3] being the translation, and work on column vectors, so in a * b the right factor
 * acts first. Quaternions feed TRS(), whose columns are the rotated and scaled axes.
 */
#include "platform/math.h"

namespace eng {

Quat Quat::AngleAxis(float deg, Vec3 axis) {
    // Rotate() holds only for unit quaternions, so the axis is normalized before use.
    const Vec3 n = axis.Normalized();
    const float h = deg * kDeg2Rad * 0.5f;
    const float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    // The right factor acts first: the turn is about z, then x, then y.
    return AngleAxis(yDeg, {0, 1, 0}) * AngleAxis(xDeg, {1, 0, 0}) * AngleAxis(zDeg, {0, 0, 1});
}

// Expands q * v * conj(q) into two cross products. For 90 degrees about z, u = (0, 0, 0.707) and w
// = 0.707; (1, 0, 0) gives t = (0, 1.414, 0), and the sum is (0, 1, 0).
Vec3 Quat::Rotate(Vec3 v) const {
    const Vec3 u{x, y, z};
    const Vec3 t = Vec3::Cross(u, v) * 2.0f;
    return v + t * w + Vec3::Cross(u, t);
}

Mat4 Mat4::TRS(Vec3 t, Quat r, Vec3 s) {
    Mat4 out;
    const Vec3 cx = r.Rotate({1, 0, 0}) * s.x;
    const Vec3 cy = r.Rotate({0, 1, 0}) * s.y;
    const Vec3 cz = r.Rotate({0, 0, 1}) * s.z;
    out.m[0] = {cx.x, cx.y, cx.z, 0};
    out.m[1] = {cy.x, cy.y, cy.z, 0};
    out.m[2] = {cz.x, cz.y, cz.z, 0};
    out.m[3] = {t.x, t.y, t.z, 1};
    return out;
}

// Maps the box to -1..1 on each axis, looking down -z: z = -n becomes -1 and z = -f becomes 1.
// With l = 0 and r = 800 the scale is 0.0025 and the offset -1, so x = 400 lands on 0.
Mat4 Mat4::Ortho(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    o.at(0, 0) = 2 / (r - l);
    o.at(1, 1) = 2 / (t - b);
    o.at(2, 2) = -2 / (f - n);
    o.at(0, 3) = -(r + l) / (r - l);
    o.at(1, 3) = -(t + b) / (t - b);
    o.at(2, 3) = -(f + n) / (f - n);
    return o;
}

Mat4 Mat4::Perspective(float fovYDeg, float aspect, float n, float f) {
    Mat4 o;
    const float c = 1.0f / std::tan(fovYDeg * kDeg2Rad / 2);
    o.at(0, 0) = c / aspect;
    o.at(1, 1) = c;
    o.at(2, 2) = -(f + n) / (f - n);
    o.at(2, 3) = -2 * f * n / (f - n);
    // Puts -z into w, so the divide in MultiplyPoint() shrinks distant points.
    o.at(3, 2) = -1;
    o.at(3, 3) = 0;
    return o;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, col);
            r.at(row, col) = s;
        }
    return r;
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    const float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    const float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    const float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    const float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // Affine matrices give w = 1 and skip the divide; w = 0 has no finite point, so the undivided
    // values are returned.
    if (w != 0 && w != 1) return {x / w, y / w, z / w};
    return {x, y, z};
}

// Leaves out the translation column, as a direction has no position; the length still changes with
// scale.
Vec3 Mat4::MultiplyVector(Vec3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Mat4 Mat4::Inverse() const {
    // Gauss-Jordan elimination with partial pivoting; a singular matrix gives identity.
    float a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = at(r, c);
            a[r][c + 4] = r == c ? 1.0f : 0.0f;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        if (std::fabs(a[pivot][c]) < 1e-12f) return Identity();
        if (pivot != c)
            for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
        const float inv = 1.0f / a[c][c];
        for (int k = 0; k < 8; ++k) a[c][k] *= inv;
        for (int r = 0; r < 4; ++r)
            if (r != c) {
                // Saved first, because the loop below overwrites a[r][c] with zero while the
                // factor is still needed.
                const float f = a[r][c];
                for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
            }
    }
    Mat4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.at(r, c) = a[r][c + 4];
    return out;
}

}  // namespace eng
