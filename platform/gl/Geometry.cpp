#include "platform/gl/Geometry.h"

#include "platform/core/ScreenFit.h"

#include <algorithm>
#include <cmath>

namespace eng::gl {
namespace {

struct P2 {
    float x, y;
};

P2 Normal(Vec3 a, Vec3 b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0) return {0, 0};
    return {-dy / len, dx / len};
}

void Push(std::vector<Vertex>& out, Vec3 p, float u, float v, Color c) {
    out.push_back({p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a});
}

// Two triangles between the left and right edge points of two consecutive cross-sections.
void PushSection(std::vector<Vertex>& out, Vec3 l0, Vec3 r0, float u0, Vec3 l1, Vec3 r1, float u1,
                 Color c) {
    Push(out, l0, u0, 1, c);
    Push(out, r0, u0, 0, c);
    Push(out, r1, u1, 0, c);
    Push(out, l0, u0, 1, c);
    Push(out, r1, u1, 0, c);
    Push(out, l1, u1, 1, c);
}

Vec3 Offset(Vec3 p, P2 n, float d) {
    return {p.x + n.x * d, p.y + n.y * d, p.z};
}

// The offset direction and length at an inner point of a welded stroke: along the
// bisector of the two normals, long enough that both edges meet, limited so a hairpin
// turn does not shoot a spike across the screen.
Vec3 Mitre(Vec3 p, P2 n0, P2 n1, float half, float sign) {
    P2 m{n0.x + n1.x, n0.y + n1.y};
    const float len = std::sqrt(m.x * m.x + m.y * m.y);
    if (len < 1e-4f) return Offset(p, n0, half * sign);
    m = {m.x / len, m.y / len};
    const float cosHalf = m.x * n0.x + m.y * n0.y;
    const float reach = half / std::max(cosHalf, 0.25f);
    return Offset(p, m, reach * sign);
}

}  // namespace

Mat4 ViewProjection(const Camera& camera) {
    return camera.projectionMatrix() * camera.worldToCameraMatrix();
}

bool OutsideView(const Mat4& clip, float x0, float y0, float x1, float y1) {
    bool left = true, right = true, below = true, above = true;
    const float xs[2] = {x0, x1}, ys[2] = {y0, y1};
    for (const float x : xs)
        for (const float y : ys) {
            const float cx = clip.at(0, 0) * x + clip.at(0, 1) * y + clip.at(0, 3);
            const float cy = clip.at(1, 0) * x + clip.at(1, 1) * y + clip.at(1, 3);
            const float cw = clip.at(3, 0) * x + clip.at(3, 1) * y + clip.at(3, 3);
            if (!(cw > 0)) return false;
            left = left && cx < -cw;
            right = right && cx > cw;
            below = below && cy < -cw;
            above = above && cy > cw;
        }
    return left || right || below || above;
}

Mat4 ScreenPixelsToClip(int width, int height) {
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    return Mat4::Ortho(0, w, h, 0, -1, 1);
}

Vec2 ClipToWindow(const Mat4& clip, Vec3 world, int width, int height) {
    const Vec3 ndc = clip.MultiplyPoint(world);
    return {(ndc.x + 1) / 2 * static_cast<float>(width),
            (ndc.y + 1) / 2 * static_cast<float>(height)};
}

void AppendRect(std::vector<Vertex>& out, const Mat4& m, float x0, float y0, float x1, float y1,
                float u0, float v0, float u1, float v1, Color c, float z) {
    const Vec3 a = m.MultiplyPoint({x0, y0, z});
    const Vec3 b = m.MultiplyPoint({x1, y0, z});
    const Vec3 d = m.MultiplyPoint({x1, y1, z});
    const Vec3 e = m.MultiplyPoint({x0, y1, z});
    Push(out, a, u0, v0, c);
    Push(out, b, u1, v0, c);
    Push(out, d, u1, v1, c);
    Push(out, a, u0, v0, c);
    Push(out, d, u1, v1, c);
    Push(out, e, u0, v1, c);
}

void AppendStroke(std::vector<Vertex>& out, const std::vector<Vec3>& points, float width,
                  LineType type, LineJoins joins, float textureScale, float uOffset, Color c) {
    if (points.size() < 2 || width <= 0) return;
    const float half = width / 2;
    float total = 0;
    const std::size_t step = type == LineType::Discrete ? 2 : 1;
    for (std::size_t i = 0; i + 1 < points.size(); i += step)
        total += (points[i + 1] - points[i]).Length();
    const float perUnit = textureScale > 0 ? 1 / textureScale : (total > 0 ? 1 / total : 0);

    float walked = 0;
    if (type == LineType::Discrete || joins != LineJoins::Weld) {
        for (std::size_t i = 0; i + 1 < points.size(); i += step) {
            const Vec3 a = points[i], b = points[i + 1];
            const P2 n = Normal(a, b);
            const float len = (b - a).Length();
            const float u0 = walked * perUnit + uOffset, u1 = (walked + len) * perUnit + uOffset;
            PushSection(out, Offset(a, n, half), Offset(a, n, -half), u0, Offset(b, n, half),
                        Offset(b, n, -half), u1, c);
            walked += len;
        }
        return;
    }

    // Welded: every inner point is shared by its two segments through a mitre; a closed
    // loop mitres its ends too, so the first corner has no notch.
    const std::size_t n = points.size();
    const bool closed = n > 2 && (points.front() - points.back()).Length() < 1e-3f;
    auto normalOf = [&](std::size_t seg) { return Normal(points[seg], points[seg + 1]); };
    auto edge = [&](std::size_t i, float sign) {
        if (i == 0)
            return closed ? Mitre(points[0], normalOf(n - 2), normalOf(0), half, sign)
                          : Offset(points[0], normalOf(0), half * sign);
        if (i == n - 1)
            return closed ? Mitre(points[i], normalOf(n - 2), normalOf(0), half, sign)
                          : Offset(points[i], normalOf(n - 2), half * sign);
        return Mitre(points[i], normalOf(i - 1), normalOf(i), half, sign);
    };
    Vec3 l0 = edge(0, 1), r0 = edge(0, -1);
    for (std::size_t i = 1; i < n; ++i) {
        const float len = (points[i] - points[i - 1]).Length();
        const Vec3 l1 = edge(i, 1), r1 = edge(i, -1);
        PushSection(out, l0, r0, walked * perUnit + uOffset, l1, r1,
                    (walked + len) * perUnit + uOffset, c);
        walked += len;
        l0 = l1;
        r0 = r1;
    }
}

Vec2 TextOrigin(TextAnchor anchor, float width, float lineHeight, float ascent, int lines) {
    const float block = lineHeight * static_cast<float>(std::max(lines, 1));
    float x = 0, top = 0;
    switch (anchor) {
        case TextAnchor::UpperLeft:
        case TextAnchor::MiddleLeft:
        case TextAnchor::LowerLeft:
            x = 0;
            break;
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter:
            x = -width / 2;
            break;
        default:
            x = -width;
            break;
    }
    switch (anchor) {
        case TextAnchor::UpperLeft:
        case TextAnchor::UpperCenter:
        case TextAnchor::UpperRight:
            top = 0;
            break;
        case TextAnchor::MiddleLeft:
        case TextAnchor::MiddleCenter:
        case TextAnchor::MiddleRight:
            top = block / 2;
            break;
        default:
            top = block;
            break;
    }
    return {x, top - ascent};
}

PixelBox GameBox(int width, int height) {
    const ScreenBox b = FitScreen(width, height, ScreenFit::Classic);
    return {b.x, b.y, b.width, b.height};
}

PixelBox ScaledBox(int width, int height, int gameWidth, int gameHeight) {
    gameWidth = std::max(1, gameWidth);
    gameHeight = std::max(1, gameHeight);
    const double scale =
        std::min(static_cast<double>(width) / gameWidth, static_cast<double>(height) / gameHeight);
    const int w = std::max(1, static_cast<int>(std::lround(gameWidth * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(gameHeight * scale)));
    return {(width - w) / 2, (height - h) / 2, w, h};
}

}  // namespace eng::gl
