// A tiny 2-D painter for the generated art: shapes given as signed distances (so every
// edge is anti-aliased the same way), gradients, soft shadows, text from the game's font,
// and pictures composited into pictures with rotation and scale.
#pragma once

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "platform/material.h"
#include "platform/math.h"

namespace content::paint {

using eng::Color;

constexpr Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
constexpr Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}
// Towards black (amount > 0) or white (amount < 0).
constexpr Color Shade(Color c, float amount) {
    return amount >= 0 ? Mix(c, Color{0, 0, 0, c.a}, amount) : Mix(c, Color{1, 1, 1, c.a}, -amount);
}

// Plain square root of the sum: std::hypot guards against overflow that pixel distances
// never reach, and costs several times as much in the painter's inner loops.
inline float Len(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// Signed distances in pixels, negative inside.
inline float RoundRectSdf(float px, float py, float cx, float cy, float halfW, float halfH,
                          float radius) {
    const float qx = std::abs(px - cx) - (halfW - radius);
    const float qy = std::abs(py - cy) - (halfH - radius);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return Len(ox, oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}
inline float CircleSdf(float px, float py, float cx, float cy, float radius) {
    return Len(px - cx, py - cy) - radius;
}
// A capsule: the segment a-b thickened to the given radius.
float SegmentSdf(float px, float py, float ax, float ay, float bx, float by, float radius);
// A heart whose tip sits at (cx, tipY) with the given height (y grows downwards).
float HeartSdf(float px, float py, float cx, float tipY, float height);
// A star of n points between the inner and outer radii, one point straight up.
float StarSdf(float px, float py, float cx, float cy, int points, float inner, float outer,
              float turn = 0);

// Pixel bounds [x0, x1) x [y0, y1).
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Premultiplied RGBA in floats, top row first; written out once to 8 bits at the end.
class Canvas {
  public:
    Canvas() = default;
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Box All() const { return {0, 0, width_, height_}; }
    const float* At(int x, int y) const { return &px_[Index(x, y)]; }
    float* At(int x, int y) { return &px_[Index(x, y)]; }

    // Source-over of a straight-alpha colour with the given coverage.
    void Blend(int x, int y, Color c, float coverage) {
        const float a = c.a * coverage;
        if (a <= 0) return;
        float* p = At(x, y);
        const float k = 1 - a;
        p[0] = c.r * a + p[0] * k;
        p[1] = c.g * a + p[1] * k;
        p[2] = c.b * a + p[2] * k;
        p[3] = a + p[3] * k;
    }

    // Paints shade(x, y) wherever sdf(x, y) (at pixel centres) is inside, with an edge
    // softness of `soft` pixels.
    template <class Sdf, class ShadeFn>
    void Fill(Box b, Sdf&& sdf, ShadeFn&& shade, float soft = 1.0f) {
        Clip(b);
        const float inv = 1.0f / std::max(soft, 1e-3f);
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x) {
                const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
                const float cover = std::clamp(0.5f - sdf(fx, fy) * inv, 0.0f, 1.0f);
                if (cover > 0) Blend(x, y, shade(fx, fy), cover);
            }
    }
    template <class Sdf>
    void Fill(Box b, Sdf&& sdf, Color c, float soft = 1.0f) {
        Fill(
            b, std::forward<Sdf>(sdf), [c](float, float) { return c; }, soft);
    }

    // Composites src over this canvas with its centre at (cx, cy), turned by `angle`
    // radians (clockwise on screen) and scaled, multiplied by tint; bilinear sampling.
    void Draw(const Canvas& src, float cx, float cy, float angle = 0, float scale = 1,
              Color tint = {});
    // Composites src unscaled with its top-left corner at a whole pixel: the cheap path
    // for text, which needs no resampling.
    void Put(const Canvas& src, int left, int top, Color tint = {});
    // Multiplies every pixel's alpha (premultiplied colour with it) by the mask shape.
    template <class Sdf>
    void Mask(Sdf&& sdf) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const float cover = std::clamp(
                    0.5f - sdf(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), 0.0f,
                    1.0f);
                float* p = At(x, y);
                for (int k = 0; k < 4; ++k) p[k] *= cover;
            }
    }

    // The same alpha in one flat colour.
    Canvas Tinted(Color c) const;

    void WriteTo(eng::Texture& target) const;

  private:
    std::size_t Index(int x, int y) const {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                static_cast<std::size_t>(x)) *
               4;
    }
    void Clip(Box& b) const {
        b.x0 = std::max(b.x0, 0);
        b.y0 = std::max(b.y0, 0);
        b.x1 = std::min(b.x1, width_);
        b.y1 = std::min(b.y1, height_);
    }
    int width_ = 0, height_ = 0;
    std::vector<float> px_;
};

// A line of text blended into target in one colour, the pen starting at x = pen on the
// baseline, glyphs clipped at the canvas's edges.
void Glyphs(Canvas& target, const eng::Font& font, std::string_view utf8, float pixels, float pen,
            int baseline, Color c);
// Text in one colour on a canvas cut tightly around its ink (plus a margin), so that
// drawing it centred centres what the eye sees. Empty without a font.
Canvas Text(const eng::Font* font, std::string_view utf8, float pixels, Color c, int margin = 2);

// A box around a centre, for Fill.
inline Box Around(float cx, float cy, float halfW, float halfH, float pad = 2) {
    return {static_cast<int>(std::floor(cx - halfW - pad)),
            static_cast<int>(std::floor(cy - halfH - pad)),
            static_cast<int>(std::ceil(cx + halfW + pad)),
            static_cast<int>(std::ceil(cy + halfH + pad))};
}

}  // namespace content::paint
