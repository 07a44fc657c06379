// The pieces of the game's look that every screen's art builds with: the candy buttons,
// plates, captions, icons and tiles of the menu and the board, so every screen is painted
// in the same hand; and the shape of a screen's share of the picture table.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/kit/ArtPainter.h"
#include "content/kit/Palette.h"

namespace content::kit {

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
inline constexpr float kScale = 2;
// The menu's large GUI pictures are the most costly to paint; one and a half times their
// size keeps them sharp on a window up to that much larger than the reference space.
inline constexpr float kMenuScale = 1.5f;

const eng::Font* Face();

inline auto VerticalGradient(Color top, Color bottom, float y0, float y1) {
    return [=](float, float y) {
        return Mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.f, 1.f));
    };
}

// Text centred on a point with a darker copy under it, as on every caption of the game.
void Caption(Canvas& target, std::string_view text, float pixels, float cx, float cy, Color ink,
             Color shadow, float drop);

// ---- tiles ---------------------------------------------------------------------------

struct TileLook {
    Color faceTop, faceBottom, rim, rimDeep, ink, value;
};

// A blank tile of `size` pixels: a rim that reads as the tile's thickness and a lighter
// face raised on it, with a gloss band.
Canvas BlankTile(const TileLook& look, float size);
// A tile in a candy colour with a white letter, for the title and the menu backdrop.
Canvas CandyTile(Color colour, Color deep, std::string_view letter, float size);

// ---- buttons and plates --------------------------------------------------------------

struct Candy {
    Color colour, deep;
};
inline constexpr Candy kGreenCandy{pal::kGreen, pal::kGreenDeep};
inline constexpr Candy kSkyCandy{pal::kSky, pal::kSkyDeep};
inline constexpr Candy kPurpleCandy{pal::kPurple, pal::kPurpleDeep};
inline constexpr Candy kOrangeCandy{pal::kOrange, pal::kOrangeDeep};
inline constexpr Candy kTealCandy{pal::kTeal, pal::kTealDeep};
// The title's letters and the tiles drifting behind the menu, in turn.
inline constexpr std::array<Candy, 8> kRainbow{{
    {pal::kRed, pal::kRedDeep},
    {pal::kOrange, pal::kOrangeDeep},
    {pal::kGold, pal::kGoldDeep},
    {pal::kGreen, pal::kGreenDeep},
    {pal::kTeal, pal::kTealDeep},
    {pal::kSky, pal::kSkyDeep},
    {pal::kPurple, pal::kPurpleDeep},
    {pal::kPink, pal::kPinkDeep},
}};

enum class Icon { None, Play, Star, Gear, Info, Home };

void DrawIcon(Canvas& c, Icon icon, float cx, float cy, float r, Color ink);

// A rounded candy button filling w x h units: a dark outline, the deep-coloured base
// that shows as its thickness, the face with a gloss band. Pressed, the face sits down
// on the base and darkens. Returns the face's centre through faceCy.
Canvas CandyButton(float wUnits, float hUnits, Candy candy, bool pressed, float& faceCy,
                   float u = kScale);
// A menu button, 320 x 88 units, with an icon in a disc and a caption.
Canvas MenuButton(std::string_view caption, Candy candy, Icon icon, bool pressed);
// A plate with an edge, a gloss and a soft shadow, inset so the shadow fits inside.
Canvas Plate(float wUnits, float hUnits, Color top, Color bottom, Color edge, float edgeUnits,
             float radiusUnits, float insetXUnits, float u = kScale);

// ---- a screen's share of the picture table -------------------------------------------

// A picture painted by a function of its own, under one name.
struct NamedPicture {
    std::string_view name;
    Canvas (*make)();
};

// The pictures one screen paints: those of its table, and (where a family of names is
// painted from its parts, such as the letter tiles) what `paint` recognises and `names`
// lists. Every name is painted by one set only.
struct PictureSet {
    std::span<const NamedPicture> named;
    // Paints a name of the family into out; false for a name it does not know.
    bool (*paint)(std::string_view name, Canvas& out) = nullptr;
    void (*names)(std::vector<std::string>& out) = nullptr;
};

// A picture of the game's table ("dealt-A", "bonus-X2", "button-ok", ...) as a canvas,
// painted afresh at its own scale (empty for an unknown name).
Canvas PictureCanvas(std::string_view name);

}  // namespace content::kit
