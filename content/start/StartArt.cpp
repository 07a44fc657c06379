#include "content/start/StartArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace content {
namespace {

using namespace kit;

Canvas HighlightStripes() {
    const int size = 64;
    Canvas c(size, size);
    constexpr float kPeriod = 32, kHalf = kPeriod / 2;
    c.Fill(
        c.All(), [](float, float) { return -1.f; },
        [&](float x, float y) {
            // Diagonal stripes whose period divides the tile, so it wraps on both axes;
            // mixed across each edge by the distance to it for a smooth line.
            const float d = std::fmod(x + y, kPeriod);
            const bool gold = d < kHalf;
            const float toEdge = gold ? std::min(d, kHalf - d) : std::min(d - kHalf, kPeriod - d);
            const float own = std::clamp(toEdge / std::numbers::sqrt2_v<float> + 0.5f, 0.f, 1.f);
            Color col =
                gold ? Mix(pal::kCream, pal::kGold, own) : Mix(pal::kGold, pal::kCream, own);
            // Deeper bands along the stroke's two sides.
            const float edge = std::min(y, static_cast<float>(size) - y);
            if (edge < 6) col = Mix(pal::kGoldDeep, col, std::clamp((edge - 4) / 2, 0.f, 1.f));
            return col;
        });
    return c;
}

const NamedPicture kPictures[] = {
    {"highlight-stripes", HighlightStripes},
};

}  // namespace

const PictureSet kStartPictures{kPictures};

}  // namespace content
