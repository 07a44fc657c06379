// Small value types for positions, colours, rotations and transforms.
#pragma once

#include <array>
#include <cmath>

namespace eng {

// Plain value arithmetic for vectors, colours, rectangles, quaternions and 4x4 matrices. Every
// operator returns a new value, apart from Vec3's += and the writable at() of Mat4, so values can
// be copied and chained freely. A default-built value is neutral for its use: zero for vectors,
// opaque white for colours, no rotation for Quat and the identity for Mat4. Equality compares
// floats exactly, without a tolerance.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    constexpr bool operator==(const Vec3&) const = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // A zero vector has no direction, so it comes back as zero instead of dividing by zero. For
    // example, (3, 0, 4) has length 5 and gives (0.6, 0, 0.8).
    Vec3 Normalized() const {
        const float l = Length();
        return l > 0 ? *this * (1.0f / l) : Vec3{};
    }
    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order matters: x cross y, (1,0,0) and (0,1,0), gives (0,0,1), and swapping the arguments
    // flips the sign.
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
};

// White with full alpha leaves the other operand of * unchanged, which makes it the neutral tint.
// Channels are not clamped, so values above 1 survive a multiplication.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

// Rectangle in GUI space: origin at the top-left, y growing downwards.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
    // Left and top edges are inside, right and bottom edges are not.
    constexpr bool Contains(Vec2 p) const {
        // A rectangle at x 10 with width 30 holds x = 10 but not x = 40, so a point on the shared
        // edge of two neighbours belongs to one of them. A zero width or height contains nothing.
        return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax();
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    // The scalar part w comes last, not first.
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat Identity() { return {}; }
    // Rotation by the given angles in degrees about z, then x, then y.
    static Quat Euler(float xDeg, float yDeg, float zDeg);
    static Quat AngleAxis(float deg, Vec3 axis);
    // The Hamilton product, which is not commutative: (1,0,0,0) times (0,1,0,0) gives (0,0,1,0),
    // and the reverse order gives (0,0,-1,0).
    Quat operator*(const Quat& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 Rotate(Vec3 v) const;
    // This is the conjugate, which equals the inverse only for a quaternion of length 1; nothing
    // here normalizes.
    Quat Inverse() const { return {-x, -y, -z, w}; }
    constexpr bool operator==(const Quat&) const = default;
};

// Column-major 4x4 matrix: m[column][row].
struct Mat4 {
    std::array<std::array<float, 4>, 4> m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

    static Mat4 Identity() { return {}; }
    static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
    static Mat4 Translate(Vec3 t) { return TRS(t, Quat::Identity(), {1, 1, 1}); }
    static Mat4 Scale(Vec3 s) { return TRS({}, Quat::Identity(), s); }
    static Mat4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    static Mat4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);

    // Takes row first although storage is column first, so at(0, 3) is m[3][0].
    float& at(int row, int col) { return m[col][row]; }
    float at(int row, int col) const { return m[col][row]; }
    Mat4 operator*(const Mat4& o) const;
    Vec3 MultiplyPoint(Vec3 p) const;   // with the perspective divide
    Vec3 MultiplyVector(Vec3 v) const;  // no translation
    Mat4 Inverse() const;
    bool operator==(const Mat4&) const = default;
};

// Multiply degrees by this to get radians: 90 becomes about 1.5708.
inline constexpr float kDeg2Rad = 3.14159265358979f / 180.0f;

}  // namespace eng
