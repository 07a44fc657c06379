#include "content/kit/Sheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "platform/font.h"

namespace content::kit {

void Sheet::Line(std::string_view text, float sizeUnits, float cx, float baseline, Color ink,
                 float drop) {
    const eng::Font* font = Face();
    if (!font || text.empty()) return;
    const float px = sizeUnits * u;
    const float width = font->MeasureText(text, px);
    const float x0 = cx * u - width / 2;
    if (drop > 0)
        paint::Glyphs(c, *font, text, px, x0,
                      static_cast<int>(std::lround(baseline * u + drop * u)),
                      WithAlpha(pal::kNightDeep, 0.55f));
    paint::Glyphs(c, *font, text, px, x0, static_cast<int>(std::lround(baseline * u)), ink);
}

void Sheet::RoundRect(float cx, float cy, float hw, float hh, float r, Color colour, float soft) {
    c.Fill(
        Around(cx * u, cy * u, hw * u, hh * u, (soft + 2) * u),
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, cx * u, cy * u, hw * u, hh * u, r * u);
        },
        colour, soft * u);
}

void Sheet::Circle(float cx, float cy, float r, Color colour, float soft) {
    c.Fill(
        Around(cx * u, cy * u, r * u, r * u, (soft + 2) * u),
        [&](float x, float y) { return paint::CircleSdf(x, y, cx * u, cy * u, r * u); }, colour,
        soft * u);
}

void Sheet::Arrow(float ax, float ay, float bx, float by, float width, Color colour) {
    const float dx = bx - ax, dy = by - ay, len = paint::Len(dx, dy);
    const float ux = dx / len, uy = dy / len;
    const float head = width * 2.4f;
    const float sx = bx - ux * head, sy = by - uy * head;
    const Box box{static_cast<int>((std::min(ax, bx) - head) * u),
                  static_cast<int>((std::min(ay, by) - head) * u),
                  static_cast<int>((std::max(ax, bx) + head) * u) + 1,
                  static_cast<int>((std::max(ay, by) + head) * u) + 1};
    c.Fill(
        box,
        [&](float x, float y) {
            return paint::SegmentSdf(x, y, ax * u, ay * u, sx * u, sy * u, width / 2 * u);
        },
        colour);
    const float nx = -uy, ny = ux;
    const std::array<std::array<float, 2>, 3> tri{{
        {bx * u, by * u},
        {(sx - nx * head * 0.6f) * u, (sy - ny * head * 0.6f) * u},
        {(sx + nx * head * 0.6f) * u, (sy + ny * head * 0.6f) * u},
    }};
    c.Fill(
        box,
        [&](float x, float y) {
            // The triangle's three edges; whichever way round it was listed.
            float d = -1e9f, e = -1e9f;
            for (std::size_t i = 0; i < 3; ++i) {
                const auto& p = tri[i];
                const auto& q = tri[(i + 1) % 3];
                const float ex = q[0] - p[0], ey = q[1] - p[1];
                const float l = paint::Len(ex, ey);
                const float s = ((x - p[0]) * ey - (y - p[1]) * ex) / l;
                d = std::max(d, s);
                e = std::max(e, -s);
            }
            return std::min(d, e);
        },
        colour);
}

}  // namespace content::kit
