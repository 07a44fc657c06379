#include "content/moregames/AdvertArt.h"

#include <array>

#include "content/kit/Sheet.h"

namespace content {
namespace {

using namespace kit;

struct Promo {
    const char* title;
    const char* line1;
    const char* line2;
    const char* letters;
    Color colour, deep;
};
constexpr std::array<Promo, 4> kPromos{{
    {"Letter Drop", "Catch falling", "letters", "LD", pal::kSky, pal::kSkyDeep},
    {"Crossline", "Daily crossword", "duels", "CX", pal::kPink, pal::kPinkDeep},
    {"Word Forge", "Build chains", "of words", "WF", pal::kGreen, pal::kGreenDeep},
    {"Anagram Rush", "Beat the clock", "with anagrams", "AR", pal::kOrange, pal::kOrangeDeep},
}};

constexpr float kTileW = 210, kTileH = 280;

Canvas PromoTile(const Promo& p) {
    Sheet s(Plate(kTileW, kTileH, Shade(p.colour, -0.15f), p.deep, Shade(p.deep, 0.25f), 4, 24, 4,
                  kMenuScale),
            kMenuScale);
    const Canvas a =
        CandyTile(pal::kGold, pal::kGoldDeep, std::string_view(p.letters, 1), 70 * s.u);
    const Canvas b =
        CandyTile(pal::kNightHigh, pal::kNightDeep, std::string_view(p.letters + 1, 1), 70 * s.u);
    s.c.Draw(a, 78 * s.u, 90 * s.u, -0.12f);
    s.c.Draw(b, 134 * s.u, 98 * s.u, 0.1f);
    s.Line(p.title, 27, kTileW / 2, 180, pal::kWhite, 2);
    s.Line(p.line1, 20, kTileW / 2, 214, WithAlpha(pal::kCream, 0.9f), 0);
    s.Line(p.line2, 20, kTileW / 2, 238, WithAlpha(pal::kCream, 0.9f), 0);
    return s.c;
}

Canvas AdvertHeading() {
    Sheet s(640, 110, kMenuScale);
    s.Line("More games", 64, 320, 72, pal::kGold, 4);
    s.Line("word puzzles from the makers of Glyphery", 24, 320, 104, WithAlpha(pal::kCream, 0.85f),
           0);
    return s.c;
}

const NamedPicture kPictures[] = {
    {"advert-heading", AdvertHeading},
    {"advert-1", [] { return PromoTile(kPromos[0]); }},
    {"advert-2", [] { return PromoTile(kPromos[1]); }},
    {"advert-3", [] { return PromoTile(kPromos[2]); }},
    {"advert-4", [] { return PromoTile(kPromos[3]); }},
};

}  // namespace

const PictureSet kAdvertPictures{kPictures};

}  // namespace content
