#include "content/kit/ArtKit.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "platform/font.h"

namespace content::kit {
namespace {

// Signed distance to a convex polygon listed clockwise on screen (y down); exact inside,
// close enough outside for a one-pixel edge.
template <std::size_t N>
float ConvexSdf(float px, float py, const std::array<std::array<float, 2>, N>& v) {
    float d = -1e9f;
    for (std::size_t i = 0; i < N; ++i) {
        const auto& a = v[i];
        const auto& b = v[(i + 1) % N];
        const float ex = b[0] - a[0], ey = b[1] - a[1];
        const float len = paint::Len(ex, ey);
        d = std::max(d, ((px - a[0]) * ey - (py - a[1]) * ex) / len);
    }
    return d;
}

float BoxSdf(float px, float py, float cx, float cy, float hw, float hh) {
    return paint::RoundRectSdf(px, py, cx, cy, hw, hh, 0);
}

}  // namespace

const eng::Font* Face() {
    static const eng::FontRef font = eng::Font::Default();
    return font.get();
}

void Caption(Canvas& target, std::string_view text, float pixels, float cx, float cy, Color ink,
             Color shadow, float drop) {
    // Painted white once, then tinted as it is put down, for the shadow and the ink.
    const Canvas t = paint::Text(Face(), text, pixels, pal::kWhite);
    const int left = static_cast<int>(std::lround(cx - static_cast<float>(t.Width()) / 2));
    const int top = static_cast<int>(std::lround(cy - static_cast<float>(t.Height()) / 2));
    if (drop > 0) target.Put(t, left, top + static_cast<int>(std::lround(drop)), shadow);
    target.Put(t, left, top, ink);
}

Canvas BlankTile(const TileLook& look, float size) {
    Canvas c(static_cast<int>(size), static_cast<int>(size));
    const float u = size / 64, mid = size / 2;
    const Box all = c.All();
    // The rim stays 2 units in from the cell's edge so grid lines show between tiles.
    c.Fill(
        all,
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, mid, mid, 30 * u, 30 * u, 10 * u);
        },
        VerticalGradient(look.rim, look.rimDeep, 2 * u, 62 * u));
    const float faceTop = 4 * u, faceBottom = 56 * u;
    const float faceCy = (faceTop + faceBottom) / 2, faceHh = (faceBottom - faceTop) / 2;
    c.Fill(
        all,
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, mid, faceCy, 28 * u, faceHh, 8 * u);
        },
        VerticalGradient(look.faceTop, look.faceBottom, faceTop, faceBottom));
    c.Fill(
        Around(mid, faceTop + 7 * u, 24 * u, 4 * u, 2 * u),
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, mid, faceTop + 7 * u, 24 * u, 4 * u, 4 * u);
        },
        WithAlpha(pal::kWhite, 0.55f), 2 * u);
    return c;
}

Canvas CandyTile(Color colour, Color deep, std::string_view letter, float size) {
    const TileLook look{Shade(colour, -0.25f), colour, deep, Shade(deep, 0.2f), pal::kWhite, deep};
    Canvas c = BlankTile(look, size);
    const float u = size / 64;
    Caption(c, letter, 46 * u, size / 2, 29 * u, pal::kWhite, Shade(deep, 0.1f), 2.5f * u);
    return c;
}

void DrawIcon(Canvas& c, Icon icon, float cx, float cy, float r, Color ink) {
    const Box b = Around(cx, cy, r, r, 4);
    switch (icon) {
        case Icon::None:
            return;
        case Icon::Play: {
            const std::array<std::array<float, 2>, 3> tri{{{cx - r * 0.45f, cy - r * 0.7f},
                                                           {cx + r * 0.7f, cy},
                                                           {cx - r * 0.45f, cy + r * 0.7f}}};
            c.Fill(
                b, [&](float x, float y) { return ConvexSdf(x, y, tri); }, ink);
            return;
        }
        case Icon::Star:
            c.Fill(
                b,
                [&](float x, float y) {
                    return paint::StarSdf(x, y, cx, cy + r * 0.08f, 5, r * 0.45f, r * 0.95f);
                },
                ink);
            return;
        case Icon::Gear:
            c.Fill(
                b,
                [&](float x, float y) {
                    const float teeth =
                        std::max(paint::StarSdf(x, y, cx, cy, 8, r * 0.55f, r * 1.3f),
                                 paint::CircleSdf(x, y, cx, cy, r * 0.95f));
                    const float body = paint::CircleSdf(x, y, cx, cy, r * 0.72f);
                    return std::max(std::min(teeth, body),
                                    -paint::CircleSdf(x, y, cx, cy, r * 0.3f));
                },
                ink);
            return;
        case Icon::Info:
            c.Fill(
                b,
                [&](float x, float y) {
                    return paint::CircleSdf(x, y, cx, cy - r * 0.6f, r * 0.18f);
                },
                ink);
            c.Fill(
                b,
                [&](float x, float y) {
                    return paint::SegmentSdf(x, y, cx, cy - r * 0.12f, cx, cy + r * 0.62f,
                                             r * 0.17f);
                },
                ink);
            return;
        case Icon::Home: {
            const std::array<std::array<float, 2>, 3> roof{{{cx, cy - r * 0.85f},
                                                            {cx + r * 0.9f, cy - r * 0.05f},
                                                            {cx - r * 0.9f, cy - r * 0.05f}}};
            c.Fill(
                b,
                [&](float x, float y) {
                    const float house =
                        std::min(ConvexSdf(x, y, roof),
                                 BoxSdf(x, y, cx, cy + r * 0.3f, r * 0.6f, r * 0.45f));
                    return std::max(house, -BoxSdf(x, y, cx, cy + r * 0.5f, r * 0.16f, r * 0.26f));
                },
                ink);
            return;
        }
    }
}

Canvas CandyButton(float wUnits, float hUnits, Candy candy, bool pressed, float& faceCy, float u) {
    const float w = wUnits * u, h = hUnits * u;
    Canvas c(static_cast<int>(w), static_cast<int>(h));
    const Box all = c.All();
    const float radius = std::min(22.f, hUnits / 2 - 4) * u;
    const float baseTop = 3 * u, baseBottom = h - 3 * u;
    const float lift = pressed ? 2 * u : 7 * u;
    const float faceTop = baseTop + (pressed ? 4 * u : 0), faceBottom = baseBottom - lift;
    const float cx = w / 2, hw = w / 2 - 4 * u;
    const float baseCy = (baseTop + baseBottom) / 2, baseHh = (baseBottom - baseTop) / 2;
    c.Fill(
        all,
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, cx, baseCy, hw + 2 * u, baseHh + 2 * u,
                                       radius + 2 * u);
        },
        WithAlpha(pal::kNightDeep, 0.65f));
    c.Fill(
        all,
        [&](float x, float y) { return paint::RoundRectSdf(x, y, cx, baseCy, hw, baseHh, radius); },
        Shade(candy.deep, pressed ? 0.2f : 0.05f));
    faceCy = (faceTop + faceBottom) / 2;
    const float faceHh = (faceBottom - faceTop) / 2;
    const Color top = Shade(candy.colour, pressed ? 0.05f : -0.22f);
    const Color bottom = Shade(candy.colour, pressed ? 0.18f : 0.0f);
    c.Fill(
        all,
        [&](float x, float y) { return paint::RoundRectSdf(x, y, cx, faceCy, hw, faceHh, radius); },
        VerticalGradient(top, bottom, faceTop, faceBottom));
    const float glossHh = faceHh * 0.32f;
    c.Fill(
        Around(cx, faceTop + 4 * u + glossHh, hw - 8 * u, glossHh, 2 * u),
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, cx, faceTop + 4 * u + glossHh, hw - 8 * u, glossHh,
                                       std::min(glossHh, radius - 4 * u));
        },
        WithAlpha(pal::kWhite, pressed ? 0.12f : 0.3f), 2 * u);
    return c;
}

Canvas MenuButton(std::string_view caption, Candy candy, Icon icon, bool pressed) {
    float faceCy = 0;
    const float u = kMenuScale;
    Canvas c = CandyButton(320, 88, candy, pressed, faceCy, u);
    const float iconX = 52 * u;
    c.Fill(
        Around(iconX, faceCy, 26 * u, 26 * u),
        [&](float x, float y) { return paint::CircleSdf(x, y, iconX, faceCy, 24 * u); },
        Shade(candy.deep, pressed ? 0.15f : 0.0f));
    DrawIcon(c, icon, iconX, faceCy, 16 * u, pal::kWhite);
    Caption(c, caption, 40 * u, 180 * u, faceCy, pal::kWhite, Shade(candy.deep, 0.3f), 2.5f * u);
    return c;
}

Canvas Plate(float wUnits, float hUnits, Color top, Color bottom, Color edge, float edgeUnits,
             float radiusUnits, float insetXUnits, float u) {
    const float w = wUnits * u, h = hUnits * u;
    Canvas c(static_cast<int>(w), static_cast<int>(h));
    const float cx = w / 2, cy = h / 2 - 2 * u;
    const float hw = w / 2 - insetXUnits * u, hh = h / 2 - 5 * u;
    const float r = radiusUnits * u, e = edgeUnits * u;
    // The shadow is the same shape with a wide soft edge, which costs no blur.
    c.Fill(
        Around(cx, cy + 2 * u, hw, hh, 6 * u),
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, cx, cy + 2 * u, hw - u, hh - u, r);
        },
        WithAlpha(pal::kNightDeep, 0.6f), 6 * u);
    c.Fill(
        Around(cx, cy, hw, hh),
        [&](float x, float y) { return paint::RoundRectSdf(x, y, cx, cy, hw, hh, r); }, edge);
    c.Fill(
        Around(cx, cy, hw, hh),
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, cx, cy, hw - e, hh - e, std::max(r - e, 2.f));
        },
        VerticalGradient(top, bottom, cy - hh, cy + hh));
    const float gy = cy - hh * 0.55f, ghw = hw - e - 6 * u, ghh = hh * 0.3f;
    c.Fill(
        Around(cx, gy, ghw, ghh),
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, cx, gy, ghw, ghh,
                                       std::min(ghh, std::max(r - e - 6 * u, 2.f)));
        },
        WithAlpha(pal::kWhite, 0.10f), 2 * u);
    return c;
}

}  // namespace content::kit
