// The pieces of the game's look that the other art files build with: the candy
// buttons, plates, captions, icons and tiles of the menu and the board, so every screen
// is painted in the same hand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "content/kit/ArtPainter.h"

namespace content::kit {

using paint::Canvas;
using paint::Color;

// Pictures are painted at this many pixels per GUI unit on the menu screens.
inline constexpr float kMenuScale = 1.5f;

enum class Icon { None, Play, Star, Gear, Info, Home };

const eng::Font* Face();

// A menu button, 320 x 88 units, with an icon in a disc and a caption.
Canvas MenuButton(std::string_view caption, Color colour, Color deep, Icon icon, bool pressed);
// A rounded plate with an edge, a gloss and a soft shadow.
Canvas Plate(float wUnits, float hUnits, Color top, Color bottom, Color edge, float edgeUnits,
             float radiusUnits, float insetXUnits, float u);
// Text centred on a point with a darker copy dropped under it.
void Caption(Canvas& target, std::string_view text, float pixels, float cx, float cy, Color ink,
             Color shadow, float drop);
void DrawIcon(Canvas& c, Icon icon, float cx, float cy, float r, Color ink);
// A candy tile of the title's kind.
Canvas CandyTile(Color colour, Color deep, std::string_view letter, float size);

// A picture of the game's table ("dealt-A", "bonus-X2", "button-ok", ...) as a canvas,
// painted afresh at its own scale (two pixels per unit).
Canvas PictureCanvas(std::string_view name);

// The pictures painted by ScreensArt.cpp: the options, instructions and more-games
// screens and the menu's banner.
bool PaintScreensPicture(std::string_view name, Canvas& out);
std::vector<std::string> ScreensPictureNames();

}  // namespace content::kit
