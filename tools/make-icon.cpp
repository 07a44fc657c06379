// Draws the application icon at build time: a rounded letter tile in the game's warm
// red with a white "G" in the game's face, written as a PNG. The maskable form (for a
// phone's home screen, which cuts its own shape out of it) fills the square with the
// night backdrop and keeps the tile inside the middle circle that every mask leaves.
//   glyphery-make-icon OUT.png [SIZE] [--maskable]
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "content/kit/Palette.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/material.h"

namespace {

// The side of the tile in a maskable icon, as a share of the icon: its corners stay
// within the circle of 0.4 x the side around the centre that masks may not cut.
constexpr float kMaskableTile = 0.7f;

void Put(std::uint8_t* p, float r, float g, float b, float a) {
    // Over what is there already (the backdrop of a maskable icon, or nothing).
    const float under = static_cast<float>(p[3]) / 255.0f;
    const float out = a + under * (1 - a);
    auto mix = [&](float top, std::uint8_t bottom) {
        if (out <= 0) return std::uint8_t{0};
        const float v = (top * a + static_cast<float>(bottom) / 255.0f * under * (1 - a)) / out;
        return static_cast<std::uint8_t>(v * 255);
    };
    p[0] = mix(r, p[0]);
    p[1] = mix(g, p[1]);
    p[2] = mix(b, p[2]);
    p[3] = static_cast<std::uint8_t>(out * 255);
}

// The tile in the square of side s at (ox, oy) of the icon.
void DrawTile(eng::Texture& icon, const eng::Font& font, float ox, float oy, float s) {
    const float margin = s * 0.06f, radius = s * 0.2f;
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            const float px = static_cast<float>(x) + 0.5f - ox;
            const float py = static_cast<float>(y) + 0.5f - oy;
            const float cx = std::clamp(px, margin + radius, s - margin - radius);
            const float cy = std::clamp(py, margin + radius, s - margin - radius);
            const float edge = radius - std::hypot(px - cx, py - cy);
            const float a = std::clamp(edge + 0.5f, 0.0f, 1.0f);
            if (a <= 0) continue;
            // Top to bottom from a light coral to a deeper red, with a darker rim below
            // like the tiles' thickness.
            const float t = (py - margin) / (s - 2 * margin);
            float r = 0.96f - 0.12f * t, g = 0.42f - 0.16f * t, b = 0.38f - 0.12f * t;
            if (py > s - margin - s * 0.07f) r *= 0.78f, g *= 0.70f, b *= 0.72f;
            if (t < 0.42f && edge > s * 0.05f) {
                r += (1 - r) * 0.16f, g += (1 - g) * 0.16f, b += (1 - b) * 0.16f;
            }
            std::uint8_t* p = &icon.rgba[(static_cast<std::size_t>(y) * icon.width + x) * 4];
            if (p[3] == 0) {
                p[0] = static_cast<std::uint8_t>(r * 255);
                p[1] = static_cast<std::uint8_t>(g * 255);
                p[2] = static_cast<std::uint8_t>(b * 255);
                p[3] = static_cast<std::uint8_t>(a * 255);
            } else {
                Put(p, r, g, b, a);
            }
        }

    const float pixels = s * 0.78f;
    const float width = font.MeasureText("G", pixels);
    const float x = ox + (s - width) / 2;
    const float baseline =
        oy + s * 0.5f + (font.Ascent(pixels) + font.Descent(pixels)) * 0.5f * 0.78f;
    font.DrawText(icon, "G", x + s * 0.015f, baseline + s * 0.02f, pixels,
                  {0.45f, 0.08f, 0.1f, 0.5f});
    font.DrawText(icon, "G", x, baseline, pixels, {1, 1, 1, 1});
}

}  // namespace

int main(int argc, char** argv) {
    const char* out = nullptr;
    int size = 256;
    bool maskable = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--maskable") == 0)
            maskable = true;
        else if (!out)
            out = argv[i];
        else
            size = std::clamp(std::atoi(argv[i]), 16, 1024);
    }
    if (!out) {
        std::fprintf(stderr, "usage: glyphery-make-icon OUT.png [SIZE] [--maskable]\n");
        return 2;
    }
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
    if (maskable) {
        const eng::Color c = content::palette::kNightDeep;
        for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
            icon.rgba[i] = static_cast<std::uint8_t>(std::lround(c.r * 255));
            icon.rgba[i + 1] = static_cast<std::uint8_t>(std::lround(c.g * 255));
            icon.rgba[i + 2] = static_cast<std::uint8_t>(std::lround(c.b * 255));
            icon.rgba[i + 3] = 255;
        }
        const float tile = s * kMaskableTile;
        DrawTile(icon, *font, (s - tile) / 2, (s - tile) / 2, tile);
    } else {
        DrawTile(icon, *font, 0, 0, s);
    }

    if (!stbi_write_png(out, size, size, 4, icon.rgba.data(), size * 4)) {
        std::fprintf(stderr, "glyphery-make-icon: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
