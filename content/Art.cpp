#include "content/kit/Art.h"

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>

#include "content/kit/ArtKit.h"
#include "content/kit/ArtPainter.h"
#include "content/kit/Palette.h"
#include "platform/font.h"
#include "platform/log.h"

namespace content {
namespace {

using paint::Around;
using paint::Box;
using paint::Canvas;
using paint::Color;
using paint::Mix;
using paint::Shade;
using paint::WithAlpha;
namespace pal = palette;

// Pictures are painted at twice their size in world or GUI units, so they stay crisp when
// the window is larger than the reference space.
constexpr float kScale = 2;
// The menu's large GUI pictures are the most costly to paint; one and a half times their
// size keeps them sharp on a window up to that much larger than the reference space.
constexpr float kMenuScale = 1.5f;

const eng::Font* Face() {
    // The static reference keeps the font alive, so the raw pointer handed out stays valid between
    // calls.
    static const eng::FontRef font = eng::Font::Default();
    return font.get();
}

auto VerticalGradient(Color top, Color bottom, float y0, float y1) {
    // The shade ignores x and holds the end colours beyond y0 and y1. From 4 to 60, y 32 gives an
    // even mix. The two ends must differ, as their distance is the divisor.
    return [=](float, float y) {
        return Mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.f, 1.f));
    };
}

// Text centred on a point with a darker copy under it, as on every caption of the game.
void Caption(Canvas& target, std::string_view text, float pixels, float cx, float cy, Color ink,
             Color shadow, float drop) {
    // Painted white once, then tinted as it is put down, for the shadow and the ink.
    const Canvas t = paint::Text(Face(), text, pixels, pal::kWhite);
    // Rounded to whole pixels, because Put takes an integer position.
    const int left = static_cast<int>(std::lround(cx - static_cast<float>(t.Width()) / 2));
    const int top = static_cast<int>(std::lround(cy - static_cast<float>(t.Height()) / 2));
    // The shadow goes down first so that the ink covers it. A drop of 0 leaves it out.
    if (drop > 0) target.Put(t, left, top + static_cast<int>(std::lround(drop)), shadow);
    target.Put(t, left, top, ink);
}

// ---- letter tiles -------------------------------------------------------------------

struct TileLook {
    // faceTop to faceBottom and rim to rimDeep are the vertical gradients of the raised face and
    // of the rim; ink colours the letter and value colours the number in the corner.
    Color faceTop, faceBottom, rim, rimDeep, ink, value;
};
constexpr TileLook kDealtLook{pal::kDealtFaceTop, pal::kDealtFaceBottom,
                              pal::kDealtRim,     pal::kDealtRimDeep,
                              pal::kInk,          pal::kDealtRimDeep};
constexpr TileLook kLockedLook{pal::kLockedFaceTop, pal::kLockedFaceBottom,
                               pal::kLockedRim,     pal::kLockedRimDeep,
                               pal::kInk,           pal::kLockedRimDeep};

// The number painted on the tile. The default covers the other eleven letters, since LetterTile
// returns for "@" before it asks.
int LetterValue(char ch) {
    switch (ch) {
        case 'A':
        case 'E':
        case 'I':
        case 'O':
        case 'U':
            return 20;
        case 'F':
        case 'H':
        case 'J':
        case 'K':
        case 'V':
        case 'W':
        case 'X':
        case 'Y':
            return 100;
        case 'Q':
        case 'Z':
            return 200;
        default:
            return 50;
    }
}

// A blank tile of `size` pixels: a rim that reads as the tile's thickness and a lighter
// face raised on it, with a gloss band.
Canvas BlankTile(const TileLook& look, float size) {
    Canvas c(static_cast<int>(size), static_cast<int>(size));
    // All measures below are on a 64-unit tile. At 128 pixels u is 2, so a 10-unit corner becomes
    // 20 pixels.
    const float u = size / 64, mid = size / 2;
    const Box all = c.All();
    // The rim stays 2 units in from the cell's edge so grid lines show between tiles.
    c.Fill(
        all,
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, mid, mid, 30 * u, 30 * u, 10 * u);
        },
        VerticalGradient(look.rim, look.rimDeep, 2 * u, 62 * u));
    // The rim spans 2 to 62 units and the face 4 to 56, so 2 units of rim show above and 6 below.
    // That uneven border makes the tile look thick.
    const float faceTop = 4 * u, faceBottom = 56 * u;
    const float faceCy = (faceTop + faceBottom) / 2, faceHh = (faceBottom - faceTop) / 2;
    c.Fill(
        all,
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, mid, faceCy, 28 * u, faceHh, 8 * u);
        },
        VerticalGradient(look.faceTop, look.faceBottom, faceTop, faceBottom));
    // The box is widened by 2 units, as much as the soft edge given at the end of the call, so the
    // gloss is not cut off.
    c.Fill(
        Around(mid, faceTop + 7 * u, 24 * u, 4 * u, 2 * u),
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, mid, faceTop + 7 * u, 24 * u, 4 * u, 4 * u);
        },
        WithAlpha(pal::kWhite, 0.55f), 2 * u);
    return c;
}

// The face's vertical centre on a tile, in tile units.
constexpr float kTileFaceCy = 30;

// A letter tile: the letter, its value small in the lower right corner. The 54 tiles
// share two blank tiles and four value captions, painted once each.
Canvas LetterTile(const TileLook& look, std::string_view face) {
    // kTileFaceCy repeats the centre of the face in BlankTile, (4 + 56) / 2 = 30. Moving the face
    // there means changing the constant as well.
    const float size = 64 * kScale, u = kScale, mid = size / 2, faceCy = kTileFaceCy * u;
    // Keyed by the address of the look, which works because Paint passes the two namespace
    // constants. A temporary look could reuse an old address and get the wrong blank. The size is
    // not part of the key, as it is fixed here.
    static std::map<const TileLook*, Canvas> blanks;
    auto blank = blanks.find(&look);
    if (blank == blanks.end()) blank = blanks.emplace(&look, BlankTile(look, size)).first;
    // A copy, so the cached blank stays without a letter.
    Canvas c = blank->second;
    if (face == "@") {
        // Not yet revealed: a sparkle where the letter will be.
        c.Fill(
            Around(mid, faceCy, 14 * u, 14 * u),
            [&](float x, float y) { return paint::StarSdf(x, y, mid, faceCy, 4, 4 * u, 14 * u); },
            WithAlpha(look.rim, 0.6f));
        // A second, smaller sparkle to the upper right; y grows downwards, so subtracting moves it
        // up.
        const float sx = mid + 11 * u, sy = faceCy - 10 * u;
        c.Fill(
            Around(sx, sy, 5 * u, 5 * u),
            [&](float x, float y) { return paint::StarSdf(x, y, sx, sy, 4, 1.5f * u, 5 * u); },
            WithAlpha(look.rim, 0.45f));
        return c;
    }
    // The letter sits left of and above the face's centre at (32, 30), which leaves the lower
    // right corner for the value.
    Caption(c, face, 43 * u, 28.5f * u, 27.5f * u, look.ink, WithAlpha(look.rim, 0.35f), 1.5f * u);
    const int value = LetterValue(face[0]);
    // Keyed by number, so letters of equal value share one caption. It is painted white and takes
    // the look's colour when put down.
    static std::map<int, Canvas> values;
    auto v = values.find(value);
    if (v == values.end())
        v = values
                .emplace(value, paint::Text(Face(), std::to_string(value), 12 * u, pal::kWhite, 1))
                .first;
    // Aligned by the right edge at 55 units, which is pixel 110. A caption 30 pixels wide starts
    // at 80, and a wider one starts further left but ends in the same place.
    c.Put(v->second, static_cast<int>(std::lround(55 * u)) - v->second.Width(),
          static_cast<int>(std::lround(51 * u)) - v->second.Height() / 2, look.value);
    return c;
}

// A tile in a candy colour with a white letter, for the title and the menu backdrop.
Canvas CandyTile(Color colour, Color deep, std::string_view letter, float size) {
    // This look is a local, so it goes straight to BlankTile and not through LetterTile's cache,
    // which is keyed by address. No corner number is drawn, so the last colour has no effect.
    const TileLook look{Shade(colour, -0.25f), colour, deep, Shade(deep, 0.2f), pal::kWhite, deep};
    Canvas c = BlankTile(look, size);
    const float u = size / 64;
    Caption(c, letter, 46 * u, size / 2, 29 * u, pal::kWhite, Shade(deep, 0.1f), 2.5f * u);
    return c;
}

// ---- bonus squares and their labels --------------------------------------------------

struct BonusLook {
    // name and label are the ends of the picture names and text is what gets painted: the first
    // row answers to "bonus-X2" and "label-MultiplierX2" and shows "x2".
    std::string_view name, text, label;
    Color colour, deep;
};
constexpr std::array<BonusLook, 5> kBonuses{{
    {"X2", "x2", "MultiplierX2", pal::kSky, pal::kSkyDeep},
    {"X3", "x3", "MultiplierX3", pal::kPink, pal::kPinkDeep},
    {"X4", "x4", "MultiplierX4", pal::kRed, pal::kRedDeep},
    {"P1000", "1K", "Multiplier1000", pal::kGreen, pal::kGreenDeep},
    {"P10000", "10K", "Multiplier10000", pal::kGold, pal::kGoldDeep},
}};

Canvas BonusSquare(const BonusLook& b) {
    const float size = 64 * kScale, u = kScale, mid = size / 2;
    Canvas c(static_cast<int>(size), static_cast<int>(size));
    const Box all = c.All();
    c.Fill(
        all,
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, mid, mid, 28 * u, 28 * u, 9 * u);
        },
        VerticalGradient(Shade(b.colour, -0.15f), b.deep, 4 * u, 60 * u));
    // An inner ring, like a stitched border.
    c.Fill(
        all,
        [&](float x, float y) {
            // The absolute distance to the outline less 1.2 units is negative within 1.2 units on
            // either side of it, which leaves a ring 2.4 units wide.
            return std::abs(paint::RoundRectSdf(x, y, mid, mid, 23 * u, 23 * u, 6 * u)) - 1.2f * u;
        },
        WithAlpha(pal::kWhite, 0.55f));
    // The two bonuses that pay points get a faint star behind the text, which sets them apart from
    // the multipliers.
    if (b.name == "P10000" || b.name == "P1000") {
        c.Fill(
            Around(mid, mid, 21 * u, 21 * u),
            [&](float x, float y) { return paint::StarSdf(x, y, mid, mid, 5, 9 * u, 21 * u); },
            WithAlpha(pal::kWhite, 0.25f));
    }
    // Three characters, as in "10K", need the smaller size to fit; "x2" and "1K" take the larger.
    const float pixels = b.text.size() > 2 ? 22 * u : 28 * u;
    Caption(c, b.text, pixels, mid, mid, pal::kWhite, Shade(b.deep, 0.3f), 1.5f * u);
    return c;
}

Canvas BonusLabel(const BonusLook& b) {
    const float w = 128 * kScale, h = 48 * kScale, u = kScale;
    Canvas shape(static_cast<int>(w), static_cast<int>(h));
    const Box all = shape.All();
    // The corner radius equals the half height of 20 units, so the ends are half circles. The
    // centre lies one unit above the middle of the picture.
    auto pill = [&](float x, float y) {
        return paint::RoundRectSdf(x, y, w / 2, h / 2 - u, 60 * u, 20 * u, 20 * u);
    };
    // Subtracting 2.5 units from the distance grows the pill by that much. The coloured pill
    // painted next covers all but this white border.
    shape.Fill(
        all, [&](float x, float y) { return pill(x, y) - 2.5f * u; }, pal::kWhite);
    shape.Fill(all, pill, VerticalGradient(Shade(b.colour, -0.1f), b.deep, 4 * u, 44 * u));
    shape.Fill(
        all,
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, w / 2, 12 * u, 52 * u, 5 * u, 5 * u);
        },
        WithAlpha(pal::kWhite, 0.3f), 2 * u);
    // The payout is part of the picture, so the label fades as one piece.
    const std::string_view text = b.name == "P1000"    ? "+1000"
                                  : b.name == "P10000" ? "+10000"
                                                       : b.text;
    // Five characters or more, as in "+1000", take the smaller size so the text stays inside the
    // pill.
    Caption(shape, text, text.size() > 4 ? 26 * u : 30 * u, w / 2, h / 2, pal::kWhite,
            Shade(b.deep, 0.3f), 1.5f * u);
    return shape;
}

// ---- buttons and panels --------------------------------------------------------------

struct Candy {
    Color colour, deep;
};
constexpr Candy kGreenCandy{pal::kGreen, pal::kGreenDeep};
constexpr Candy kSkyCandy{pal::kSky, pal::kSkyDeep};
constexpr Candy kPurpleCandy{pal::kPurple, pal::kPurpleDeep};
constexpr Candy kOrangeCandy{pal::kOrange, pal::kOrangeDeep};
constexpr Candy kTealCandy{pal::kTeal, pal::kTealDeep};

// The kit's own Icon is converted to this one by number, so both enumerations must list the icons
// in the same order.
enum class Icon { None, Play, Star, Gear, Info, Home };

// A rounded candy button filling w x h units: a dark outline, the deep-coloured base
// that shows as its thickness, the face with a gloss band. Pressed, the face sits down
// on the base and darkens. Returns the face's centre through faceCy.
Canvas CandyButton(float wUnits, float hUnits, Candy candy, bool pressed, float& faceCy,
                   float u = kScale) {
    const float w = wUnits * u, h = hUnits * u;
    Canvas c(static_cast<int>(w), static_cast<int>(h));
    const Box all = c.All();
    // Keeps the corners within the half height on low buttons: 88 units high gives 22, while 40
    // high would give 16.
    const float radius = std::min(22.f, hUnits / 2 - 4) * u;
    const float baseTop = 3 * u, baseBottom = h - 3 * u;
    // How much of the base shows under the face. For an 88-unit button the base runs from 3 to 85;
    // the face covers 3 to 78 with its centre at 40.5, or 7 to 83 with its centre at 45 when
    // pressed.
    const float lift = pressed ? 2 * u : 7 * u;
    const float faceTop = baseTop + (pressed ? 4 * u : 0), faceBottom = baseBottom - lift;
    const float cx = w / 2, hw = w / 2 - 4 * u;
    const float baseCy = (baseTop + baseBottom) / 2, baseHh = (baseBottom - baseTop) / 2;
    // Two units larger than the base on each side, so a dark rim remains visible once the base is
    // painted over it.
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
    // Passed back so that callers centre icon and caption on the face, and both move down with it
    // when pressed.
    faceCy = (faceTop + faceBottom) / 2;
    const float faceHh = (faceBottom - faceTop) / 2;
    // A positive amount darkens and a negative one lightens, so a normal face is lighter at the
    // top and a pressed one is darker throughout.
    const Color top = Shade(candy.colour, pressed ? 0.05f : -0.22f);
    const Color bottom = Shade(candy.colour, pressed ? 0.18f : 0.0f);
    c.Fill(
        all,
        [&](float x, float y) { return paint::RoundRectSdf(x, y, cx, faceCy, hw, faceHh, radius); },
        VerticalGradient(top, bottom, faceTop, faceBottom));
    // The gloss is about a third of the face's height, and its corner radius is held to its half
    // height so that the shape stays valid.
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

// Signed distance to a convex polygon listed clockwise on screen (y down); exact inside,
// close enough outside for a one-pixel edge.
template <std::size_t N>
float ConvexSdf(float px, float py, const std::array<std::array<float, 2>, N>& v) {
    // Starts far below any real distance so that the first edge replaces it.
    float d = -1e9f;
    for (std::size_t i = 0; i < N; ++i) {
        const auto& a = v[i];
        const auto& b = v[(i + 1) % N];
        const float ex = b[0] - a[0], ey = b[1] - a[1];
        const float len = paint::Len(ex, ey);
        // The cross product over the edge's length is the signed distance to the edge's line, and
        // the largest one decides. For a top edge from (0, 0) to (10, 0), the point (5, 3) gives
        // -30 / 10 = -3, three units inside. Listing the corners the other way round would flip
        // the sign, and two equal neighbours would divide by zero.
        d = std::max(d, ((px - a[0]) * ey - (py - a[1]) * ex) / len);
    }
    return d;
}

float BoxSdf(float px, float py, float cx, float cy, float hw, float hh) {
    return paint::RoundRectSdf(px, py, cx, cy, hw, hh, 0);
}

void DrawIcon(Canvas& c, Icon icon, float cx, float cy, float r, Color ink) {
    // Four extra pixels around the radius leave room for parts that reach slightly past it and for
    // the soft edge.
    const Box b = Around(cx, cy, r, r, 4);
    switch (icon) {
        case Icon::None:
            return;
        case Icon::Play: {
            // Listed clockwise (top left, right tip, bottom left), as ConvexSdf requires.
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
                    // Distances combine like sets: max intersects, min unites, and max with a
                    // negated distance cuts away. The eight-pointed star is trimmed by a circle to
                    // give blunt teeth, joined to the round body, and the hub hole is cut out
                    // last.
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
                    // The stem of the "i", a rounded stroke below the dot painted just before.
                    return paint::SegmentSdf(x, y, cx, cy - r * 0.12f, cx, cy + r * 0.62f,
                                             r * 0.17f);
                },
                ink);
            return;
        case Icon::Home: {
            // Clockwise again: the ridge, then the right and left eaves.
            const std::array<std::array<float, 2>, 3> roof{{{cx, cy - r * 0.85f},
                                                            {cx + r * 0.9f, cy - r * 0.05f},
                                                            {cx - r * 0.9f, cy - r * 0.05f}}};
            c.Fill(
                b,
                [&](float x, float y) {
                    // The roof and the walls are united with min. The walls end at 0.75 r below
                    // the centre and the door at 0.76 r, so the cut opens through the bottom edge
                    // and leaves no sliver under it.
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

Canvas MenuButton(std::string_view caption, Candy candy, Icon icon, bool pressed) {
    float faceCy = 0;
    const float u = kMenuScale;
    // At a scale of 1.5 the 320 by 88 units become 480 by 132 pixels. The same scale must be used
    // for what is drawn on top.
    Canvas c = CandyButton(320, 88, candy, pressed, faceCy, u);
    const float iconX = 52 * u;
    // A darker disc behind the icon, placed by faceCy so that it follows the face when pressed.
    c.Fill(
        Around(iconX, faceCy, 26 * u, 26 * u),
        [&](float x, float y) { return paint::CircleSdf(x, y, iconX, faceCy, 24 * u); },
        Shade(candy.deep, pressed ? 0.15f : 0.0f));
    DrawIcon(c, icon, iconX, faceCy, 16 * u, pal::kWhite);
    // Centred at 180 units, 20 to the right of the button's middle, to make up for the icon on the
    // left.
    Caption(c, caption, 40 * u, 180 * u, faceCy, pal::kWhite, Shade(candy.deep, 0.3f), 2.5f * u);
    return c;
}

Canvas GameButton(Candy candy) {
    float faceCy = 0;
    // Just the bare button: no caption is painted in, and the face's centre is not needed.
    return CandyButton(192, 72, candy, false, faceCy);
}

Canvas OkButton() {
    float faceCy = 0;
    Canvas c = CandyButton(112, 64, kGreenCandy, false, faceCy);
    Caption(c, "OK", 36 * kScale, c.Width() / 2.f, faceCy, pal::kWhite,
            Shade(pal::kGreenDeep, 0.3f), 2.5f * kScale);
    return c;
}

// The round button at the top left: pause bars while playing, a play arrow ringed in
// gold while paused, in the same place, so the way back is where the player left.
Canvas RoundButton(bool resume) {
    const float size = 56 * kScale, u = kScale, mid = size / 2;
    Canvas c(static_cast<int>(size), static_cast<int>(size));
    const Box all = c.All();
    // Two units wider than the disc painted next, so it remains visible as a ring: gold for
    // resume, dark for pause.
    c.Fill(
        all, [&](float x, float y) { return paint::CircleSdf(x, y, mid, mid, 27 * u); },
        resume ? pal::kGold : WithAlpha(pal::kNightDeep, 0.65f));
    c.Fill(
        all, [&](float x, float y) { return paint::CircleSdf(x, y, mid, mid, 25 * u); },
        pal::kSkyDeep);
    c.Fill(
        all, [&](float x, float y) { return paint::CircleSdf(x, y, mid, mid - 2 * u, 23 * u); },
        VerticalGradient(Shade(pal::kSky, -0.2f), pal::kSky, 5 * u, 48 * u));
    c.Fill(
        all,
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, mid, 14 * u, 14 * u, 5 * u, 5 * u);
        },
        WithAlpha(pal::kWhite, 0.3f), 2 * u);
    if (resume) {
        // The same arrow twice: a dark one first, then a white one a unit higher, which leaves a
        // thin shadow below.
        DrawIcon(c, Icon::Play, mid + 1.5f * u, mid, 16 * u, Shade(pal::kSkyDeep, 0.3f));
        DrawIcon(c, Icon::Play, mid + 1.5f * u, mid - 1 * u, 16 * u, pal::kWhite);
        return c;
    }
    // Each bar is painted dark and then white one unit higher, the same shadow as on the arrow.
    for (float bx : {mid - 7 * u, mid + 7 * u}) {
        c.Fill(
            all,
            [&](float x, float y) {
                return paint::RoundRectSdf(x, y, bx, mid - 1 * u, 3.5f * u, 11 * u, 2 * u);
            },
            Shade(pal::kSkyDeep, 0.3f));
        c.Fill(
            all,
            [&](float x, float y) {
                return paint::RoundRectSdf(x, y, bx, mid - 2 * u, 3.5f * u, 11 * u, 2 * u);
            },
            pal::kWhite);
    }
    return c;
}

// The scroll indicator: a dark groove the height of the strip, and a gold pill with
// three grip ridges that says it can be dragged.
constexpr float kScrollWidth = 12;
// The groove's length in units; at twice the size its picture is 1264 pixels high.
constexpr float kScrollTrackLength = 632;
constexpr float kScrollThumbLength = 225;

// A pill the strip's width and `lengthUnits` long, filled with `fill` (a colour or a shade).
template <typename Paint>
Canvas ScrollPill(float lengthUnits, Paint&& fill) {
    const float u = kScale, w = kScrollWidth * u, h = lengthUnits * u;
    Canvas c(static_cast<int>(w), static_cast<int>(h));
    c.Fill(
        c.All(),
        [&](float x, float y) {
            // Inset by one unit on every side. The corner radius equals the half width, so both
            // ends are half circles.
            return paint::RoundRectSdf(x, y, w / 2, h / 2, w / 2 - u, h / 2 - u, w / 2 - u);
        },
        std::forward<Paint>(fill));
    return c;
}

Canvas ScrollTrack() {
    return ScrollPill(kScrollTrackLength, WithAlpha(pal::kNightHigh, 0.85f));
}

Canvas ScrollThumb() {
    // The height must match the one ScrollPill works out from the same length, so that the
    // gradient ends at the bottom of the pill.
    const float u = kScale, w = kScrollWidth * u, h = kScrollThumbLength * u;
    Canvas c = ScrollPill(kScrollThumbLength, VerticalGradient(pal::kGold, pal::kGoldDeep, 0, h));
    // Three ridges 6 units apart, centred on the middle of the thumb.
    for (float dy : {-6.f, 0.f, 6.f})
        c.Fill(
            c.All(),
            [&](float x, float y) {
                return paint::RoundRectSdf(x, y, w / 2, h / 2 + dy * u, w / 2 - 3 * u, 1 * u,
                                           1 * u);
            },
            Shade(pal::kGoldDeep, 0.35f));
    return c;
}

// A plate with an edge, a gloss and a soft shadow, inset so the shadow fits inside.
Canvas Plate(float wUnits, float hUnits, Color top, Color bottom, Color edge, float edgeUnits,
             float radiusUnits, float insetXUnits, float u = kScale) {
    const float w = wUnits * u, h = hUnits * u;
    Canvas c(static_cast<int>(w), static_cast<int>(h));
    // The plate is raised 2 units and kept 5 short of the half height to make room for the shadow.
    // On an 88-unit panel it covers 3 to 81, and the shadow's shape ends at 82, leaving 6 units
    // for its soft edge.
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
            // The inner radius is smaller by the edge's width, which keeps the edge equally thick
            // around the corners. It does not go below 2 pixels.
            return paint::RoundRectSdf(x, y, cx, cy, hw - e, hh - e, std::max(r - e, 2.f));
        },
        VerticalGradient(top, bottom, cy - hh, cy + hh));
    // The gloss is centred 0.55 of the half height above the middle and spans 0.25 to 0.85 of it,
    // all in the upper half.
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

Canvas Panel() {
    return Plate(224, 88, pal::kPanelTop, pal::kPanelBottom, pal::kPanelEdge, 3, 18, 5);
}

Canvas GameOverPlate() {
    // Nearly the whole width: the caption over it is wide. Plain gradients lose nothing
    // at their own size, and this is one of the largest pictures.
    return Plate(560, 160, Shade(pal::kRed, -0.1f), pal::kRedDeep, pal::kGold, 5, 32, 2, 1);
}

// ---- effects -------------------------------------------------------------------------

Canvas Heart(float size, Color colour, Color deep, bool outline) {
    // The picture is a tenth lower than it is wide; the measures below scale from a width of 40
    // units.
    Canvas c(static_cast<int>(size), static_cast<int>(size * 0.9f));
    const float u = size / 40;
    // The heart is placed by its lower tip. The 2.5 units left at top and bottom hold the 1.5-unit
    // outline.
    const float cx = size / 2, tip = static_cast<float>(c.Height()) - 2.5f * u,
                height = static_cast<float>(c.Height()) - 5 * u;
    const Box all = c.All();
    if (outline)
        c.Fill(
            all,
            [&](float x, float y) { return paint::HeartSdf(x, y, cx, tip, height) - 1.5f * u; },
            Shade(deep, 0.35f));
    c.Fill(
        all, [&](float x, float y) { return paint::HeartSdf(x, y, cx, tip, height); },
        VerticalGradient(Shade(colour, -0.15f), deep, tip - height, tip));
    c.Fill(
        all,
        [&](float x, float y) {
            return paint::CircleSdf(x, y, cx - 8 * u, tip - height * 0.72f, 4 * u);
        },
        WithAlpha(pal::kWhite, 0.6f), 2 * u);
    return c;
}

Canvas LivesHeart() {
    Canvas heart = Heart(40 * kScale, pal::kRed, pal::kRedDeep, true);
    return heart;
}

Canvas HeartBreak() {
    const float size = 96 * kScale;
    Canvas heart = Heart(size * 0.78f, pal::kRed, pal::kRedDeep, true);
    const float hw = static_cast<float>(heart.Width());
    // A zigzag crack down the middle, from the notch to the tip.
    auto crackX = [&](float y) {
        const float t = y / static_cast<float>(heart.Height());
        // Runs from 0 to 1 five times down the heart; the next line folds it into five teeth. The
        // wave spans 0 to 0.09 of the width, and subtracting 0.045 centres the crack on the
        // middle.
        const float zig = std::fmod(t * 5, 1.0f);
        return hw / 2 + (zig < 0.5f ? zig : 1 - zig) * hw * 0.18f - hw * 0.045f;
    };
    // Both halves are cut from copies of the same heart, so their edges follow the same crack.
    Canvas left = heart, right = heart;
    // Mask keeps what has a negative value: here, points more than 1.5 pixels left of the crack.
    // The right half mirrors this, which leaves a gap 3 pixels wide.
    left.Mask([&](float x, float y) { return x - crackX(y) + 1.5f; });
    right.Mask([&](float x, float y) { return crackX(y) - x + 1.5f; });
    Canvas c(static_cast<int>(size), static_cast<int>(size));
    const float mid = size / 2;
    // The halves are moved 7 units apart from the middle and turned 0.22 radians, about 13
    // degrees, in opposite directions.
    c.Draw(left, mid - 7 * kScale, mid + 2 * kScale, -0.22f);
    c.Draw(right, mid + 7 * kScale, mid + 2 * kScale, 0.22f);
    return c;
}

Canvas Spark() {
    const float size = 40 * kScale, mid = size / 2, u = kScale;
    Canvas c(static_cast<int>(size), static_cast<int>(size));
    const Box all = c.All();
    // A warm glow fading out to the picture's edge.
    c.Fill(
        all, [&](float x, float y) { return paint::CircleSdf(x, y, mid, mid, 19 * u); },
        [&](float x, float y) {
            // Runs from 0 at the centre to 1 at 19 units. The opacity falls with the square of
            // what is left: halfway out it is 0.25 * 0.95, about 0.24, and it reaches 0 at the rim
            // without a visible edge.
            const float t = std::clamp(paint::Len(x - mid, y - mid) / (19 * u), 0.f, 1.f);
            return WithAlpha(Mix(pal::kGold, pal::kOrange, t), (1 - t) * (1 - t) * 0.95f);
        });
    c.Fill(
        all, [&](float x, float y) { return paint::StarSdf(x, y, mid, mid, 4, 2.5f * u, 18 * u); },
        WithAlpha(Mix(pal::kGold, pal::kWhite, 0.5f), 0.95f), 1.5f * u);
    c.Fill(
        all,
        [&](float x, float y) {
            // Turned by 0.785 radians, an eighth of a circle, so these four points fall between
            // those of the larger star.
            return paint::StarSdf(x, y, mid, mid, 4, 1.5f * u, 10 * u, 0.785f);
        },
        WithAlpha(pal::kWhite, 0.9f), 1.2f * u);
    c.Fill(
        all, [&](float x, float y) { return paint::CircleSdf(x, y, mid, mid, 4.5f * u); },
        pal::kWhite, 2 * u);
    return c;
}

// The bang at game over: layered jagged bursts with soft edges, transparent outside.
// Painted at half size: it is all soft edges, and the largest picture of the set.
Canvas Explosion() {
    const float size = 256, mid = size / 2;
    Canvas c(static_cast<int>(size), static_cast<int>(size));
    struct Layer {
        float radius, jag, soft;
        float spikes;
        Color colour;
        float turn;
    };
    // Listed from the largest to the smallest, because each is blended over the ones before it;
    // the pale core must come last.
    const Layer layers[] = {
        {100, 23, 14, 13, WithAlpha(pal::kRed, 0.75f), 0.1f},
        {82, 20, 10, 11, WithAlpha(pal::kOrange, 0.9f), 0.35f},
        {59, 15, 8, 9, pal::kGold, 0.0f},
        {31, 7, 11, 7, Mix(pal::kGold, pal::kWhite, 0.7f), 0.2f},
    };
    // Done by pixel and not with Fill, since the edge of each layer depends on the angle and
    // several layers share that angle and distance.
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            // The half pixel measures from the pixel's centre, which keeps the burst symmetric
            // about the middle.
            const float dx = static_cast<float>(x) + 0.5f - mid,
                        dy = static_cast<float>(y) + 0.5f - mid;
            const float dist = paint::Len(dx, dy);
            if (dist > mid) continue;
            const float angle = std::atan2(dy, dx);
            // Nothing may reach the picture's edge: everything fades out towards it.
            const float rim = std::clamp((mid - 4 - dist) / 8, 0.f, 1.f);
            for (const Layer& l : layers) {
                const float a = angle + l.turn;
                // Spikes of uneven length from two interfering waves.
                const float wave = 0.5f + 0.5f * std::cos(a * l.spikes);
                const float vary = 0.75f + 0.25f * std::sin(a * 3 + l.turn * 7);
                // Cubing the wave narrows the spikes. For the outermost layer the edge lies at 100
                // - 23 = 77 pixels between spikes and reaches at most 123 at a tip.
                const float edge = l.radius - l.jag + l.jag * 2 * wave * wave * wave * vary;
                // Half covered exactly on the edge, with a ramp as many pixels wide as the layer's
                // softness.
                const float cover = std::clamp(0.5f - (dist - edge) / l.soft, 0.f, 1.f);
                c.Blend(x, y, l.colour, cover * rim);
            }
        }
    // Embers thrown out around the burst.
    std::uint32_t seed = 0x9E3779B9u;
    auto next = [&seed] {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on all platforms.
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2 to the 24th give a value from 0 up to but not including
        // 1, and 24 bits fit a float exactly.
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 22; ++i) {
        const float a = next() * 2 * std::numbers::pi_v<float>;
        // At most 115 pixels out, and an ember's radius stays below 5.5, so the embers end within
        // about 121 of the 128 available.
        const float r = 75 + next() * 40;
        const float ex = mid + std::cos(a) * r, ey = mid + std::sin(a) * r;
        const float er = 2 + next() * 3.5f;
        const Color ember = WithAlpha(Mix(pal::kGold, pal::kOrange, next()), 0.9f);
        c.Fill(
            Around(ex, ey, er, er, 3),
            [&](float x, float y) { return paint::CircleSdf(x, y, ex, ey, er); }, ember, 1.5f);
    }
    return c;
}

Canvas HighlightStripes() {
    const int size = 64;
    Canvas c(size, size);
    constexpr float kPeriod = 32, kHalf = kPeriod / 2;
    // A distance of -1 everywhere counts as inside, so the shade covers the whole canvas.
    c.Fill(
        c.All(), [](float, float) { return -1.f; },
        [&](float x, float y) {
            // Diagonal stripes whose period divides the tile, so it wraps on both axes;
            // mixed across each edge by the distance to it for a smooth line.
            const float d = std::fmod(x + y, kPeriod);
            const bool gold = d < kHalf;
            const float toEdge = gold ? std::min(d, kHalf - d) : std::min(d - kHalf, kPeriod - d);
            // x + y grows by the square root of 2 per pixel across a stripe, so dividing by it
            // gives real pixels. On the border the weight is 0.5 from either side and both colours
            // meet in the same mix; half a pixel further in, the stripe has its own colour.
            const float own = std::clamp(toEdge / std::numbers::sqrt2_v<float> + 0.5f, 0.f, 1.f);
            Color col =
                gold ? Mix(pal::kCream, pal::kGold, own) : Mix(pal::kGold, pal::kCream, own);
            // Deeper bands along the stroke's two sides.
            const float edge = std::min(y, static_cast<float>(size) - y);
            // Solid deep gold within 4 pixels of the upper and lower sides, blending into the
            // stripes over the next 2.
            if (edge < 6) col = Mix(pal::kGoldDeep, col, std::clamp((edge - 4) / 2, 0.f, 1.f));
            return col;
        });
    return c;
}

// ---- the menu ------------------------------------------------------------------------

constexpr std::array<Candy, 8> kRainbow{{
    {pal::kRed, pal::kRedDeep},
    {pal::kOrange, pal::kOrangeDeep},
    {pal::kGold, pal::kGoldDeep},
    {pal::kGreen, pal::kGreenDeep},
    {pal::kTeal, pal::kTealDeep},
    {pal::kSky, pal::kSkyDeep},
    {pal::kPurple, pal::kPurpleDeep},
    {pal::kPink, pal::kPinkDeep},
}};

Canvas Title() {
    const float u = kMenuScale, w = 640 * u, h = 200 * u;
    Canvas c(static_cast<int>(w), static_cast<int>(h));
    constexpr std::string_view kName = "GLYPHERY";
    const float tile = 74 * u, step = 77 * u;
    // The centre of the first tile, so that the row is centred. With 8 letters and a step of 115.5
    // pixels it is 480 - 115.5 * 3.5 = 75.75.
    const float x0 = w / 2 - step * (static_cast<float>(kName.size()) - 1) / 2;
    // kTurn, kBob and kRainbow are indexed by letter and hold eight entries each. A longer name
    // would read past their ends.
    static constexpr float kTurn[] = {-0.10f, 0.06f, -0.04f, 0.09f, -0.07f, 0.05f, -0.09f, 0.07f};
    static constexpr float kBob[] = {10, -8, 6, -10, 8, -6, 10, -8};
    for (std::size_t i = 0; i < kName.size(); ++i) {
        const Candy& k = kRainbow[i];
        const Canvas t = CandyTile(k.colour, k.deep, kName.substr(i, 1), tile);
        const float cx = x0 + step * static_cast<float>(i);
        const float cy = h * 0.5f + kBob[i] * u;
        // A soft shadow: the tile's outline, turned with it, with a wide edge.
        const float sc = std::cos(kTurn[i]), ss = std::sin(kTurn[i]), sy = cy + 8 * u;
        c.Fill(
            Around(cx, sy, tile * 0.75f, tile * 0.75f),
            [&](float x, float y) {
                // Turns the pixel's offset back by the tile's angle, so the upright rounded square
                // below is tested in the tile's own frame and appears turned.
                const float dx = x - cx, dy = y - sy;
                return paint::RoundRectSdf(sc * dx + ss * dy, -ss * dx + sc * dy, 0, 0,
                                           tile * 0.44f, tile * 0.44f, 10 * u);
            },
            WithAlpha(pal::kNightDeep, 0.5f), 8 * u);
        c.Draw(t, cx, cy, kTurn[i]);
    }
    return c;
}

// Painted at half the reference size and stretched: a soft backdrop loses nothing, and
// this would otherwise be the largest picture of the set.
Canvas MenuBackground() {
    // Positions below are written in the 1024 by 768 reference space, and k brings them to the 512
    // by 384 canvas.
    constexpr float k = 0.5f;
    const int w = 512, h = 384;
    Canvas c(w, h);
    // The night gradient with a soft glow behind the title, in one pass.
    c.Fill(
        c.All(), [](float, float) { return -1.f; },
        [&](float x, float y) {
            const Color sky = Mix(pal::kNightHigh, pal::kNightDeep, y / static_cast<float>(h));
            // Stretching y by 1.6 flattens the glow into an ellipse reaching 420 reference units
            // sideways but about 262 up and down. Squaring g below softens its rim.
            const float g =
                std::clamp(1 - paint::Len(x - 512 * k, (y - 150 * k) * 1.6f) / (420 * k), 0.f, 1.f);
            return Mix(sky, pal::kPurple, 0.3f * g * g);
        });
    // Faint tiles drifting around the edges, out of the buttons' way.
    struct Drift {
        float x, y, scale, turn;
        char letter;
    };
    static constexpr Drift kDrift[] = {
        {90, 120, 1.1f, -0.3f, 'W'},   {200, 330, 0.8f, 0.2f, 'O'},  {80, 520, 1.3f, 0.15f, 'R'},
        {210, 690, 0.9f, -0.25f, 'D'}, {930, 110, 1.0f, 0.28f, 'P'}, {820, 300, 0.7f, -0.12f, 'L'},
        {950, 470, 1.2f, -0.2f, 'A'},  {830, 660, 0.9f, 0.3f, 'Y'},  {40, 330, 0.6f, 0.4f, 'S'},
        {990, 280, 0.6f, -0.4f, 'K'},
    };
    std::size_t i = 0;
    for (const Drift& d : kDrift) {
        // There are ten drifting tiles and eight colours, so the index wraps and the ninth tile
        // takes the first colour again.
        const Candy& candy = kRainbow[i++ % kRainbow.size()];
        const Canvas t =
            CandyTile(candy.colour, candy.deep, std::string_view(&d.letter, 1), 96 * k * d.scale);
        // The tint's alpha of 0.16 makes the finished tile faint as one piece, letter included.
        c.Draw(t, d.x * k, d.y * k, d.turn, 1, {1, 1, 1, 0.16f});
    }
    // Twinkles.
    std::uint32_t seed = 12345u;
    // Each call advances the seed, so adding or reordering calls in the loop below moves all later
    // twinkles.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int s = 0; s < 60; ++s) {
        const float x = next() * static_cast<float>(w), y = next() * static_cast<float>(h);
        const float r = (1 + next() * 2.2f) * k * 1.4f, a = 0.25f + next() * 0.5f;
        // True when the random size term exceeds 2.6 of its 1 to 3.2 range, about a quarter of the
        // time; those twinkles become four-pointed stars three times as wide.
        if (r > 2.6f * k * 1.4f)
            c.Fill(
                Around(x, y, r * 3, r * 3),
                [&](float px, float py) { return paint::StarSdf(px, py, x, y, 4, 0.6f, r * 3); },
                WithAlpha(pal::kCream, a));
        else
            c.Fill(
                Around(x, y, r, r),
                [&](float px, float py) { return paint::CircleSdf(px, py, x, y, r); },
                WithAlpha(pal::kCream, a));
    }
    return c;
}

// The pause's veil. The pause tints it with its own fade colour (mid grey), so it is
// painted twice as light as the deep night it dims the board to.
Canvas Overlay() {
    // One flat colour needs no detail, so a tiny picture can be stretched over the screen.
    Canvas c(4, 4);
    c.Fill(
        c.All(), [](float, float) { return -1.f; }, WithAlpha(pal::Hex(0x3A4488), 0.72f));
    return c;
}

// ---- the table of names --------------------------------------------------------------

struct MenuButtonDef {
    // name is the picture's name, and adding "-pressed" to it gives the pressed variant; the rest
    // is handed to MenuButton.
    std::string_view name, caption;
    Candy candy;
    Icon icon;
};
constexpr std::array<MenuButtonDef, 5> kMenuButtons{{
    {"button-play", "Play", kGreenCandy, Icon::Play},
    {"button-scores", "Scores", kSkyCandy, Icon::Star},
    {"button-options", "Options", kPurpleCandy, Icon::Gear},
    {"button-info", "Info", kOrangeCandy, Icon::Info},
    {"button-menu", "Menu", kTealCandy, Icon::Home},
}};

using Maker = Canvas (*)();
struct Fixed {
    std::string_view name;
    Maker make;
};
// Names are matched with their case: "button-Menu" is the bare game button, while "button-menu" in
// the table above has an icon and a caption.
const Fixed kFixed[] = {
    {"panel", Panel},
    {"button-ok", OkButton},
    {"spark", Spark},
    {"button-Replay", [] { return GameButton(kGreenCandy); }},
    {"button-Scores", [] { return GameButton(kSkyCandy); }},
    {"button-Menu", [] { return GameButton(kTealCandy); }},
    {"button-pause", [] { return RoundButton(false); }},
    {"button-resume", [] { return RoundButton(true); }},
    {"scroll-track", ScrollTrack},
    {"scroll-thumb", ScrollThumb},
    {"overlay", Overlay},
    {"heartbreak", HeartBreak},
    {"explosion", Explosion},
    {"gameover", GameOverPlate},
    {"lives-heart", LivesHeart},
    {"highlight-stripes", HighlightStripes},
    {"menu-background", MenuBackground},
    {"title", Title},
};

bool IsTileFace(std::string_view face) {
    // The length is tested before face[0] is read, so an empty rest of a name is refused.
    return face == "@" || (face.size() == 1 && face[0] >= 'A' && face[0] <= 'Z');
}

// Paints the named picture; false for a name the game has no picture of.
bool Paint(std::string_view name, Canvas& out) {
    // Exact names come first, then the tile prefixes, the bonus and menu tables and finally the
    // kit's screen pictures; the first match wins.
    for (const Fixed& f : kFixed)
        if (f.name == name) {
            out = f.make();
            return true;
        }
    // 6 is the length of "dealt-", as 7 is that of "locked-" below. A bad face such as "dealt-ab"
    // falls through to the later tables.
    if (name.starts_with("dealt-") && IsTileFace(name.substr(6))) {
        out = LetterTile(kDealtLook, name.substr(6));
        return true;
    }
    if (name.starts_with("locked-") && IsTileFace(name.substr(7))) {
        out = LetterTile(kLockedLook, name.substr(7));
        return true;
    }
    for (const BonusLook& b : kBonuses) {
        if (name == "bonus-" + std::string(b.name)) {
            out = BonusSquare(b);
            return true;
        }
        if (name == "label-" + std::string(b.label)) {
            out = BonusLabel(b);
            return true;
        }
    }
    for (const MenuButtonDef& m : kMenuButtons) {
        // 8 is the length of "-pressed". Together with the prefix test, the size check admits
        // exactly the table's name plus that ending and nothing in between.
        const bool pressed = name.size() == m.name.size() + 8 && name.ends_with("-pressed");
        if (name == m.name || (pressed && name.starts_with(m.name))) {
            out = MenuButton(m.caption, m.candy, m.icon, pressed);
            return true;
        }
    }
    return kit::PaintScreensPicture(name, out);
}

eng::SpriteCollectionRef MakeTiles(std::string_view look) {
    auto c = std::make_shared<eng::SpriteCollection>();
    c->name = std::string(look);
    auto face = [&](std::string name) {
        eng::SpriteFace f;
        // Must come before the next line, which moves the name away.
        f.texture = Picture(std::string(look) + "-" + name);
        f.name = std::move(name);
        f.size = {64, 64};
        f.pivot = {0, 0};  // tiles are anchored at their lower-left corner
        c->faces.push_back(std::move(f));
    };
    // The order fixes the indices: "@" is face 0, A is 1 and Z is 26.
    face("@");
    for (char ch = 'A'; ch <= 'Z'; ++ch) face(std::string(1, ch));
    return c;
}

}  // namespace

eng::SpriteCollectionRef DealtTiles() {
    // Painted at the first call; later calls share the same collection.
    static const eng::SpriteCollectionRef tiles = MakeTiles("dealt");
    return tiles;
}

eng::SpriteCollectionRef LockedTiles() {
    static const eng::SpriteCollectionRef tiles = MakeTiles("locked");
    return tiles;
}

eng::TextureRef Picture(std::string_view name) {
    // The transparent comparison lets find take the string view without building a string.
    static std::map<std::string, eng::TextureRef, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto t = std::make_shared<eng::Texture>();
    t->name = std::string(name);
    t->keepPixels = false;  // the pictures never change: the graphics card's copy is enough
    Canvas canvas;
    // A name without a picture still yields a texture object, left unpainted, and it is cached
    // like the others, so its warning appears once per name.
    if (Paint(name, canvas))
        canvas.WriteTo(*t);
    else
        eng::LogConsole::Warning("no picture is made for the name \"" + std::string(name) + "\"");
    return cache.emplace(std::string(name), std::move(t)).first->second;
}

eng::MaterialRef PictureMaterial(std::string_view name) {
    // The texture comes from Picture's cache, so materials of the same name share its pixels.
    return eng::MakeMaterial(std::string(name), Picture(name));
}

// Follows the tables that Paint searches, so a new table row is listed by itself. A new name
// prefix has to be added in both places.
std::vector<std::string> PictureNames() {
    std::vector<std::string> names;
    for (const Fixed& f : kFixed) names.emplace_back(f.name);
    for (const char* look : {"dealt-", "locked-"}) {
        names.push_back(std::string(look) + "@");
        for (char ch = 'A'; ch <= 'Z'; ++ch) names.push_back(std::string(look) + ch);
    }
    for (const BonusLook& b : kBonuses) {
        names.push_back("bonus-" + std::string(b.name));
        names.push_back("label-" + std::string(b.label));
    }
    for (const MenuButtonDef& m : kMenuButtons) {
        names.emplace_back(m.name);
        names.push_back(std::string(m.name) + "-pressed");
    }
    for (std::string& n : kit::ScreensPictureNames()) names.push_back(std::move(n));
    return names;
}

eng::Texture PaintPicture(std::string_view name) {
    // Bypasses the cache and paints afresh at each call, leaving keepPixels at its default. An
    // unknown name gives an unpainted texture with no warning.
    eng::Texture t;
    t.name = std::string(name);
    Canvas canvas;
    if (Paint(name, canvas)) canvas.WriteTo(t);
    return t;
}

// ---- the pieces other art files build with -------------------------------------------

namespace kit {

// The kit has its own copy of the menu scale; a difference would make shapes drawn by its users
// miss the buttons painted here.
static_assert(kit::kMenuScale == content::kMenuScale);

const eng::Font* Face() {
    return content::Face();
}

Canvas MenuButton(std::string_view caption, Color colour, Color deep, Icon icon, bool pressed) {
    // The qualified name reaches the painter above, and the icon is converted by its number.
    return content::MenuButton(caption, {colour, deep}, static_cast<content::Icon>(icon), pressed);
}

Canvas Plate(float wUnits, float hUnits, Color top, Color bottom, Color edge, float edgeUnits,
             float radiusUnits, float insetXUnits, float u) {
    return content::Plate(wUnits, hUnits, top, bottom, edge, edgeUnits, radiusUnits, insetXUnits,
                          u);
}

void Caption(Canvas& target, std::string_view text, float pixels, float cx, float cy, Color ink,
             Color shadow, float drop) {
    // Without the qualifier the call would find this very function and recurse without end.
    content::Caption(target, text, pixels, cx, cy, ink, shadow, drop);
}

void DrawIcon(Canvas& c, Icon icon, float cx, float cy, float r, Color ink) {
    content::DrawIcon(c, static_cast<content::Icon>(icon), cx, cy, r, ink);
}

Canvas CandyTile(Color colour, Color deep, std::string_view letter, float size) {
    return content::CandyTile(colour, deep, letter, size);
}

Canvas PictureCanvas(std::string_view name) {
    Canvas c;
    // The result is ignored: for an unknown name the caller gets whatever canvas is left, without
    // a log line.
    Paint(name, c);
    return c;
}

}  // namespace kit

}  // namespace content
