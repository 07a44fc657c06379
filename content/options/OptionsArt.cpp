#include "content/options/OptionsArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "content/kit/Sheet.h"

namespace content {
namespace {

using namespace kit;

// The options panel: the heading and the two sliders' captions, at their rows.
Canvas OptionsPanel() {
    Sheet s(
        Plate(800, 330, pal::kPanelTop, pal::kPanelBottom, pal::kPanelEdge, 3, 28, 5, kMenuScale),
        kMenuScale);
    s.Line("Options", 56, 400, 84, pal::kGold, 3);
    s.RoundRect(400, 108, 300, 1.5f, 1.5f, WithAlpha(pal::kPanelEdge, 0.6f));
    // The sliders' rows: 150..212 and 214..276 in panel units.
    s.Line("Music", 34, 120, 193, pal::kCream);
    s.Line("Effects", 34, 120, 257, pal::kCream);
    return s.c;
}

// The panel of a screen held upright: the heading, then each caption over its slider's
// row (the sliders 852 x 118 at 44, 396 and 44, 628 in panel units) under the plate's
// gloss, the values at the captions' right.
Canvas OptionsPanelTall() {
    Sheet s(
        Plate(940, 800, pal::kPanelTop, pal::kPanelBottom, pal::kPanelEdge, 3, 34, 5, kMenuScale),
        kMenuScale);
    s.Line("Options", 84, 470, 176, pal::kGold, 3);
    s.RoundRect(470, 222, 360, 1.5f, 1.5f, WithAlpha(pal::kPanelEdge, 0.6f));
    s.Line("Music", 48, 150, 374, pal::kCream);
    s.Line("Effects", 48, 160, 606, pal::kCream);
    return s.c;
}

// The groove the thumbs ride in: a wedge that grows from quiet to loud.
Canvas SliderTrack() {
    Sheet s(448, 62, kMenuScale);
    const float u = s.u;
    // Thumb centres travel from 31 to 417 units.
    s.RoundRect(224, 31, 204, 13, 13, WithAlpha(pal::kNightDeep, 0.8f));
    s.c.Fill(
        Around(224 * u, 31 * u, 200 * u, 11 * u),
        [&](float x, float y) {
            const float t = std::clamp((x / u - 24) / 400, 0.f, 1.f);
            const float half = (3 + 7 * t) * u;
            return std::max(paint::RoundRectSdf(x, y, 224 * u, 31 * u, 198 * u, 10 * u, 10 * u),
                            std::abs(y - 31 * u) - half);
        },
        [&](float x, float) {
            const float t = std::clamp((x / u - 24) / 400, 0.f, 1.f);
            return Mix(pal::kGoldDeep, pal::kGold, t);
        });
    for (int i = 0; i <= 4; ++i) {
        const float x = 31 + 96.5f * static_cast<float>(i);
        s.Circle(x, 52, 2.5f, WithAlpha(pal::kCream, 0.55f));
    }
    return s.c;
}

enum class ThumbIcon { Note, Speaker };

Canvas SliderThumb(Color colour, Color deep, ThumbIcon icon) {
    Sheet s(62, 62, kMenuScale);
    const float u = s.u;
    s.Circle(31, 33, 28, WithAlpha(pal::kNightDeep, 0.6f), 3);
    s.Circle(31, 31, 27, deep);
    s.c.Fill(
        Around(31 * u, 29 * u, 25 * u, 25 * u),
        [&](float x, float y) { return paint::CircleSdf(x, y, 31 * u, 29 * u, 24 * u); },
        [&](float, float y) { return Mix(Shade(colour, -0.25f), colour, y / (54 * u)); });
    s.RoundRect(31, 15, 14, 5, 5, WithAlpha(pal::kWhite, 0.35f), 2);
    const Color ink = pal::kWhite;
    if (icon == ThumbIcon::Note) {
        // Two beamed quavers.
        s.Circle(22, 40, 6, ink);
        s.Circle(39, 36, 6, ink);
        s.RoundRect(27, 29, 1.8f, 11, 1, ink);
        s.RoundRect(44, 25, 1.8f, 11, 1, ink);
        s.c.Fill(
            Around(35.5f * u, 17 * u, 10 * u, 6 * u),
            [&](float x, float y) {
                return paint::SegmentSdf(x, y, 27 * u, 19 * u, 44 * u, 15 * u, 2.6f * u);
            },
            ink);
    } else {
        s.RoundRect(18, 30, 4, 6, 1.5f, ink);
        const std::array<std::array<float, 2>, 4> cone{
            {{20 * u, 24 * u}, {32 * u, 15 * u}, {32 * u, 45 * u}, {20 * u, 36 * u}}};
        s.c.Fill(
            Around(26 * u, 30 * u, 8 * u, 16 * u),
            [&](float x, float y) {
                float d = -1e9f;
                for (std::size_t i = 0; i < cone.size(); ++i) {
                    const auto& a = cone[i];
                    const auto& b = cone[(i + 1) % cone.size()];
                    const float ex = b[0] - a[0], ey = b[1] - a[1];
                    d = std::max(d, ((x - a[0]) * ey - (y - a[1]) * ex) / paint::Len(ex, ey));
                }
                return d;
            },
            ink);
        for (float r : {8.f, 14.f}) {
            s.c.Fill(
                Around(34 * u, 30 * u, (r + 3) * u, (r + 3) * u),
                [&](float x, float y) {
                    const float ring =
                        std::abs(paint::CircleSdf(x, y, 33 * u, 30 * u, r * u)) - 1.8f * u;
                    // Only the arc right of the cone.
                    return std::max(ring, 36 * u - x + std::abs(y - 30 * u) * 0.2f);
                },
                ink);
        }
    }
    return s.c;
}

const NamedPicture kPictures[] = {
    {"options-panel", OptionsPanel},
    {"options-panel-tall", OptionsPanelTall},
    {"slider-track", SliderTrack},
    {"slider-thumb-music", [] { return SliderThumb(pal::kPink, pal::kPinkDeep, ThumbIcon::Note); }},
    {"slider-thumb-sound",
     [] { return SliderThumb(pal::kSky, pal::kSkyDeep, ThumbIcon::Speaker); }},
    {"button-more",
     [] {
         return MenuButton("Games", {pal::kPink, pal::kPinkDeep}, Icon::Star, false);
     }},
    {"button-more-pressed",
     [] {
         return MenuButton("Games", {pal::kPink, pal::kPinkDeep}, Icon::Star, true);
     }},
};

}  // namespace

const PictureSet kOptionsPictures{kPictures};

}  // namespace content
