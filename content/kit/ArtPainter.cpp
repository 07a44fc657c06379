#include "content/kit/ArtPainter.h"

#include <cstdint>
#include <numbers>

namespace content::paint {

float SegmentSdf(float px, float py, float ax, float ay, float bx, float by, float radius) {
    const float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
    const float len2 = bax * bax + bay * bay;
    const float h = len2 > 0 ? std::clamp((pax * bax + pay * bay) / len2, 0.0f, 1.0f) : 0.0f;
    return Len(pax - bax * h, pay - bay * h) - radius;
}

float HeartSdf(float px, float py, float cx, float tipY, float height) {
    // In unit space the heart's tip is at the origin (y up) and its lobes top out at 1.1036.
    const float k = height / 1.1036f;
    const float x = std::abs(px - cx) / k, y = (tipY - py) / k;
    float d = 0;
    if (x + y > 1) {
        d = Len(x - 0.25f, y - 0.75f) - std::numbers::sqrt2_v<float> / 4;
    } else {
        const float d1 = x * x + (y - 1) * (y - 1);
        const float t = 0.5f * std::max(x + y, 0.0f);
        const float d2 = (x - t) * (x - t) + (y - t) * (y - t);
        d = std::sqrt(std::min(d1, d2)) * (x > y ? 1.0f : -1.0f);
    }
    return d * k;
}

float StarSdf(float px, float py, float cx, float cy, int points, float inner, float outer,
              float turn) {
    const float sector = 2 * std::numbers::pi_v<float> / static_cast<float>(points);
    const float dx = px - cx, dy = py - cy;
    const float r = Len(dx, dy);
    // Angle from straight up, clockwise on screen.
    float theta = std::atan2(dx, -dy) - turn;
    float t = std::fmod(theta + sector / 2, sector);
    if (t < 0) t += sector;
    t = std::abs(t - sector / 2);
    // The point in the frame where this sector's tip lies on +y.
    const float qx = r * std::sin(t), qy = r * std::cos(t);
    const float ox = 0, oy = outer;
    const float ix = inner * std::sin(sector / 2), iy = inner * std::cos(sector / 2);
    const float dist = SegmentSdf(qx, qy, ox, oy, ix, iy, 0);
    // Inside when on the centre's side of the edge from tip to notch.
    const float cross = (ix - ox) * (qy - oy) - (iy - oy) * (qx - ox);
    return cross < 0 ? -dist : dist;
}

Canvas::Canvas(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      px_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0.0f) {}

void Canvas::Draw(const Canvas& src, float cx, float cy, float angle, float scale, Color tint) {
    if (src.width_ == 0 || src.height_ == 0 || scale <= 0) return;
    const float c = std::cos(angle), s = std::sin(angle);
    const float hw = static_cast<float>(src.width_) * scale / 2;
    const float hh = static_cast<float>(src.height_) * scale / 2;
    const float reach = std::abs(c) * hw + std::abs(s) * hh;
    const float reachY = std::abs(s) * hw + std::abs(c) * hh;
    Box b = Around(cx, cy, reach, reachY, 1);
    Clip(b);
    const float inv = 1 / scale;
    const float tr = tint.r * tint.a, tg = tint.g * tint.a, tb = tint.b * tint.a, ta = tint.a;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float dy = static_cast<float>(y) + 0.5f - cy;
            // Back into the source: undo the turn, then the scale.
            const float sx = (c * dx + s * dy) * inv + static_cast<float>(src.width_) / 2 - 0.5f;
            const float sy = (-s * dx + c * dy) * inv + static_cast<float>(src.height_) / 2 - 0.5f;
            const float fx = std::floor(sx), fy = std::floor(sy);
            const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
            if (ix < -1 || iy < -1 || ix >= src.width_ || iy >= src.height_) continue;
            const float wx = sx - fx, wy = sy - fy;
            float sample[4] = {0, 0, 0, 0};
            const int xs[2] = {ix, ix + 1}, ys[2] = {iy, iy + 1};
            const float wxs[2] = {1 - wx, wx}, wys[2] = {1 - wy, wy};
            for (int j = 0; j < 2; ++j) {
                if (ys[j] < 0 || ys[j] >= src.height_) continue;
                for (int i = 0; i < 2; ++i) {
                    if (xs[i] < 0 || xs[i] >= src.width_) continue;
                    const float w = wxs[i] * wys[j];
                    const float* p = src.At(xs[i], ys[j]);
                    for (int k = 0; k < 4; ++k) sample[k] += p[k] * w;
                }
            }
            const float a = sample[3] * ta;
            if (a <= 0) continue;
            float* d = At(x, y);
            const float keep = 1 - a;
            d[0] = sample[0] * tr + d[0] * keep;
            d[1] = sample[1] * tg + d[1] * keep;
            d[2] = sample[2] * tb + d[2] * keep;
            d[3] = a + d[3] * keep;
        }
}

Canvas Canvas::Tinted(Color c) const {
    Canvas out(width_, height_);
    for (std::size_t i = 0; i < px_.size(); i += 4) {
        const float a = px_[i + 3] * c.a;
        out.px_[i] = c.r * a;
        out.px_[i + 1] = c.g * a;
        out.px_[i + 2] = c.b * a;
        out.px_[i + 3] = a;
    }
    return out;
}

void Canvas::Put(const Canvas& src, int left, int top, Color tint) {
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int x1 = std::min(left + src.width_, width_), y1 = std::min(top + src.height_, height_);
    const float tr = tint.r * tint.a, tg = tint.g * tint.a, tb = tint.b * tint.a, ta = tint.a;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float* s = src.At(x - left, y - top);
            const float a = s[3] * ta;
            if (a <= 0) continue;
            float* d = At(x, y);
            const float keep = 1 - a;
            d[0] = s[0] * tr + d[0] * keep;
            d[1] = s[1] * tg + d[1] * keep;
            d[2] = s[2] * tb + d[2] * keep;
            d[3] = a + d[3] * keep;
        }
}

void Canvas::WriteTo(eng::Texture& target) const {
    target.width = width_;
    target.height = height_;
    target.rgba.assign(px_.size(), 0);
    auto byte = [](float v) {
        // Never negative, so adding a half and truncating rounds to the nearest; kept as it
        // is so that every picture stays the same to the byte.
        // NOLINTNEXTLINE(bugprone-incorrect-roundings)
        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    for (std::size_t i = 0; i < px_.size(); i += 4) {
        const float a = px_[i + 3];
        if (a <= 0) continue;
        const float inv = 1 / a;
        for (std::size_t k = 0; k < 3; ++k) target.rgba[i + k] = byte(px_[i + k] * inv);
        target.rgba[i + 3] = byte(a);
    }
    // Transparent pixels take their visible neighbours' colour, so filtering at an edge
    // blends towards the shape's own colour instead of a dark fringe. Only visible
    // pixels are read and only invisible ones written, so one pass needs no copy.
    std::uint8_t* rgba = target.rgba.data();
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const std::size_t i = Index(x, y);
            if (rgba[i + 3] != 0) continue;
            int sum[3] = {0, 0, 0}, n = 0;
            for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, height_ - 1); ++ny)
                for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, width_ - 1); ++nx) {
                    const std::uint8_t* p = rgba + Index(nx, ny);
                    if (p[3] == 0) continue;
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                    ++n;
                }
            if (n == 0) continue;
            for (int k = 0; k < 3; ++k)
                rgba[i + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(sum[k] / n);
        }
    ++target.version;
}

void Glyphs(Canvas& target, const eng::Font& font, std::string_view utf8, float pixels, float pen,
            int baseline, Color c) {
    char32_t prev = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = eng::NextCodepoint(utf8, i);
        if (prev) pen += font.Kerning(prev, cp, pixels);
        const eng::GlyphBitmap g = font.Rasterize(cp, pixels);
        const int ox = static_cast<int>(std::lround(pen)) + g.offsetX;
        const int oy = baseline + g.offsetY;
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx) {
                const int x = ox + gx, y = oy + gy;
                if (x < 0 || y < 0 || x >= target.Width() || y >= target.Height()) continue;
                const std::size_t at =
                    static_cast<std::size_t>(gy) * static_cast<std::size_t>(g.width) +
                    static_cast<std::size_t>(gx);
                const float cover = static_cast<float>(g.coverage[at]) / 255.0f;
                target.Blend(x, y, c, cover);
            }
        pen += g.advance;
        prev = cp;
    }
}

Canvas Text(const eng::Font* font, std::string_view utf8, float pixels, Color c, int margin) {
    if (!font || utf8.empty()) return {};
    const float ascent = font->Ascent(pixels);
    const float width = font->MeasureText(utf8, pixels);
    const int pad = static_cast<int>(std::ceil(pixels / 4));
    Canvas work(static_cast<int>(std::ceil(width)) + 2 * pad,
                static_cast<int>(std::ceil(ascent - font->Descent(pixels))) + 2 * pad);
    const float pen = static_cast<float>(pad);
    const int baseline = pad + static_cast<int>(std::lround(ascent));
    Glyphs(work, *font, utf8, pixels, pen, baseline, c);
    int x0 = work.Width(), y0 = work.Height(), x1 = -1, y1 = -1;
    for (int y = 0; y < work.Height(); ++y)
        for (int x = 0; x < work.Width(); ++x)
            if (work.At(x, y)[3] > 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};
    Canvas out(x1 - x0 + 1 + 2 * margin, y1 - y0 + 1 + 2 * margin);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float* s = work.At(x, y);
            float* d = out.At(x - x0 + margin, y - y0 + margin);
            for (int k = 0; k < 4; ++k) d[k] = s[k];
        }
    return out;
}

}  // namespace content::paint
