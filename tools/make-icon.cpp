// Draws the application icon at build time: a rounded letter tile in the game's warm
// red with a white "G" in the game's face, written as a PNG.
//   glyphery-make-icon OUT.png [SIZE]
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/font.h"
#include "platform/render.h"

// Exits with 2 for a missing output path, 1 when no font is found or the write fails, and 0 on
// success.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: glyphery-make-icon OUT.png [SIZE]\n");
        return 2;
    }
    // atoi yields 0 for text that is not a number, which the clamp turns into 16.
    const int size = argc > 2 ? std::clamp(std::atoi(argv[2]), 16, 1024) : 256;
    auto font = eng::Font::Load(eng::Files::FindAsset("fonts/DejaVuSans-Bold.ttf"));
    if (!font) font = eng::Font::Default();
    if (!font) {
        std::fprintf(stderr, "glyphery-make-icon: no font in the asset folders\n");
        return 1;
    }

    eng::Texture icon;
    icon.width = icon.height = size;
    icon.rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
    const float s = static_cast<float>(size);
    const float margin = s * 0.06f, radius = s * 0.2f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // Clamping finds the nearest point of an inner rectangle inset by margin plus radius;
            // the distance to it, taken from the radius, is positive inside the rounded tile. At
            // size 100 the inner range is 26 to 74, so pixel centre (6.5, 50.5) is 19.5 away and
            // edge is 0.5.
            const float cx = std::clamp(px, margin + radius, s - margin - radius);
            const float cy = std::clamp(py, margin + radius, s - margin - radius);
            const float edge = radius - std::hypot(px - cx, py - cy);
            // Gives a one-pixel soft border: edge -0.5 is clear, 0 is half covered, 0.5 is solid.
            const float a = std::clamp(edge + 0.5f, 0.0f, 1.0f);
            if (a <= 0) continue;
            // Top to bottom from a light coral to a deeper red, with a darker rim below
            // like the tiles' thickness.
            const float t = (py - margin) / (s - 2 * margin);
            float r = 0.96f - 0.12f * t, g = 0.42f - 0.16f * t, b = 0.38f - 0.12f * t;
            if (py > s - margin - s * 0.07f) r *= 0.78f, g *= 0.70f, b *= 0.72f;
            // Mixes 16% white into the upper part, kept 5% of the size in from the border so it
            // reads as a sheen.
            if (t < 0.42f && edge > s * 0.05f) {
                r += (1 - r) * 0.16f, g += (1 - g) * 0.16f, b += (1 - b) * 0.16f;
            }
            std::uint8_t* p = &icon.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = static_cast<std::uint8_t>(r * 255);
            p[1] = static_cast<std::uint8_t>(g * 255);
            p[2] = static_cast<std::uint8_t>(b * 255);
            p[3] = static_cast<std::uint8_t>(a * 255);
        }

    const float pixels = s * 0.78f;
    const float width = font->MeasureText("G", pixels);
    const float x = (s - width) / 2;
    const float baseline = s * 0.5f + (font->Ascent(pixels) + font->Descent(pixels)) * 0.5f * 0.78f;
    // The dark, half-transparent copy is drawn first, slightly right and down, so the white letter
    // covers all but its shadow.
    font->DrawText(icon, "G", x + s * 0.015f, baseline + s * 0.02f, pixels, {0.45f, 0.08f, 0.1f, 0.5f});
    font->DrawText(icon, "G", x, baseline, pixels, {1, 1, 1, 1});

    if (!stbi_write_png(argv[1], size, size, 4, icon.rgba.data(), size * 4)) {
        std::fprintf(stderr, "glyphery-make-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
