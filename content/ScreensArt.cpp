// The pictures of the options, instructions and more-games screens and of the menu's
// banner, painted in the menu's hand: candy plates on the night sky, cream captions,
// the board's own tiles and squares in the instructions.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "content/kit/ArtKit.h"
#include "content/kit/Palette.h"
#include "platform/font.h"

namespace content::kit {
namespace {

using paint::Around;
using paint::Box;
using paint::Mix;
using paint::Shade;
using paint::WithAlpha;
namespace pal = palette;

// Instruction pages are the largest pictures of the game; a little over one pixel per
// unit keeps their text sharp at the reference size without a long paint.
constexpr float kPageScale = 1.25f;

// Sets both the number of page dots and the count at which the shared set is dropped, so it has to
// match the "instructions-" entries in kPictures. Set too high, the set would stay in memory; set
// too low, it would be dropped early and painted again for the next page.
constexpr int kPages = 6;

// What the instruction pages share while they are painted: their blank plate and the
// game's pictures they show. The pages are painted one after another when the
// instructions first open; the set goes once all of them are done, so its floats do
// not outlive the painting.
struct PageKit {
    // The empty plate that PageSheet copies for a new page; it is not drawn on after it is
    // painted.
    Canvas blank;
    // Keyed by picture name. The transparent comparison lets Sheet::Picture look up a string_view
    // without building a string first.
    std::map<std::string, Canvas, std::less<>> pictures;
    int pagesPainted = 0;
};

// Hands out the pointer itself, not the set, so that OpenPageKit can fill it and PagePainted can
// empty it.
std::unique_ptr<PageKit>& PageKitSlot() {
    static std::unique_ptr<PageKit> kit;
    return kit;
}

// Declared ahead because OpenPageKit needs it, while its body needs Sheet, which is defined
// further down.
Canvas PaintBlankPage();

// Creates the set on first use, and again if a page is painted after the set was dropped, with the
// count back at zero. A reference taken from here is good only until PagePainted drops the set.
PageKit& OpenPageKit() {
    std::unique_ptr<PageKit>& kit = PageKitSlot();
    if (!kit) {
        kit = std::make_unique<PageKit>();
        kit->blank = PaintBlankPage();
    }
    return *kit;
}

// Counts paintings, not distinct pages: a page painted twice counts twice. If the set then goes
// early, the next page simply opens a new one. Without a set the call does nothing.
void PagePainted() {
    std::unique_ptr<PageKit>& kit = PageKitSlot();
    if (kit && ++kit->pagesPainted >= kPages) kit.reset();
}

// A canvas measured in GUI units.
struct Sheet {
    Canvas c;
    // Pixels per unit. Drawing methods other than Glyphs take positions in units and multiply by
    // this before they touch the canvas.
    float u;
    // The pixel size is cut down to whole numbers: a 960 x 600 page at 1.25 becomes 1200 x 750.
    Sheet(float wUnits, float hUnits, float scale)
        : c(static_cast<int>(wUnits * scale), static_cast<int>(hUnits * scale)), u(scale) {}
    // Goes on with a canvas that is already painted. The scale must be the one it was painted at,
    // or units would no longer match the picture beneath.
    Sheet(Canvas start, float scale) : c(std::move(start)), u(scale) {}

    // One line of text centred on x with its baseline at y (units), with a soft drop.
    void Line(std::string_view text, float sizeUnits, float cx, float baseline, Color ink,
              float drop = 2) {
        const eng::Font* font = Face();
        // Without a font the text is left out and the rest of the picture is still painted.
        if (!font || text.empty()) return;
        const float px = sizeUnits * u;
        const float width = font->MeasureText(text, px);
        const float x0 = cx * u - width / 2;
        // The shadow goes down before the letters so that they cover it; a drop of 0 leaves it
        // out.
        if (drop > 0)
            Glyphs(*font, text, px, x0, baseline * u + drop * u, WithAlpha(pal::kNightDeep, 0.55f));
        Glyphs(*font, text, px, x0, baseline * u, ink);
    }

    // Works in pixels, unlike the methods around it; Line converts before calling.
    void Glyphs(const eng::Font& font, std::string_view text, float px, float x, float baseline,
                Color ink) {
        float pen = x;
        char32_t prev = 0;
        for (std::size_t i = 0; i < text.size();) {
            // Reading a character also moves i past its bytes, which is why the loop header has no
            // step of its own.
            const char32_t cp = eng::NextCodepoint(text, i);
            // Zero in prev marks the start of the line, where there is no pair to kern.
            if (prev) pen += font.Kerning(prev, cp, px);
            const eng::GlyphBitmap g = font.Rasterize(cp, px);
            // Only the drawing position is rounded. The pen keeps its fraction, so rounding errors
            // do not add up along a line.
            const int ox = static_cast<int>(std::lround(pen)) + g.offsetX;
            const int oy = static_cast<int>(std::lround(baseline)) + g.offsetY;
            for (int gy = 0; gy < g.height; ++gy)
                for (int gx = 0; gx < g.width; ++gx) {
                    const int px2 = ox + gx, py = oy + gy;
                    // Parts of a glyph beyond the canvas are skipped, so text that is too long is
                    // cut off at the edge.
                    if (px2 < 0 || py < 0 || px2 >= c.Width() || py >= c.Height()) continue;
                    // Coverage is stored row by row with values from 0 to 255; dividing by 255
                    // gives the share of ink to blend in, 1 being solid.
                    const float cover = g.coverage[static_cast<std::size_t>(gy) *
                                                       static_cast<std::size_t>(g.width) +
                                                   static_cast<std::size_t>(gx)] /
                                        255.0f;
                    c.Blend(px2, py, ink, cover);
                }
            pen += g.advance;
            prev = cp;
        }
    }

    // A picture of the game's table, its width `wUnits`, centred on (cx, cy), turned.
    void Picture(std::string_view name, float cx, float cy, float wUnits, float turn = 0,
                 Color tint = {}) {
        auto& cache = OpenPageKit().pictures;
        auto it = cache.find(name);
        // The first use paints the picture and keeps it in the shared set, so tiles that recur on
        // several pages are painted once per set.
        if (it == cache.end()) it = cache.emplace(std::string(name), PictureCanvas(name)).first;
        const Canvas& src = it->second;
        // An empty picture is passed over, since its width is the divisor in the scale below.
        if (src.Width() == 0) return;
        // The scale is the wanted width in pixels over the source's own width. For 70 units at
        // 1.25 that is 87.5 pixels, so a source 175 pixels wide is drawn at 0.5.
        c.Draw(src, cx * u, cy * u, turn, wUnits * u / static_cast<float>(src.Width()), tint);
    }

    void Put(const Canvas& src, float cx, float cy, float scale = 1) {
        c.Draw(src, cx * u, cy * u, 0, scale);
    }

    // Takes the centre and half sizes: hw 300 paints a bar 600 units wide. The area to fill grows
    // with soft, so a wider blur has room to fade out.
    void RoundRect(float cx, float cy, float hw, float hh, float r, Color colour, float soft = 1) {
        c.Fill(
            Around(cx * u, cy * u, hw * u, hh * u, (soft + 2) * u),
            [&](float x, float y) {
                return paint::RoundRectSdf(x, y, cx * u, cy * u, hw * u, hh * u, r * u);
            },
            colour, soft * u);
    }

    void Circle(float cx, float cy, float r, Color colour, float soft = 1) {
        c.Fill(
            Around(cx * u, cy * u, r * u, r * u, (soft + 2) * u),
            [&](float x, float y) { return paint::CircleSdf(x, y, cx * u, cy * u, r * u); }, colour,
            soft * u);
    }

    // A thick stroke from a to b ending in an arrow head at b.
    void Arrow(float ax, float ay, float bx, float by, float width, Color colour) {
        // The two ends must differ, because the direction is found by dividing by their distance.
        const float dx = bx - ax, dy = by - ay, len = paint::Len(dx, dy);
        const float ux = dx / len, uy = dy / len;
        // The head is 2.4 stroke widths long and the stroke stops at its base; run on to b, its
        // blunt end would show around the tip. A width of 5 gives a head of 12 units.
        const float head = width * 2.4f;
        const float sx = bx - ux * head, sy = by - uy * head;
        // Widened by a whole head length on all sides, which covers the head's half width of 0.6
        // of that length whichever way the arrow points.
        const Box box{static_cast<int>((std::min(ax, bx) - head) * u),
                      static_cast<int>((std::min(ay, by) - head) * u),
                      static_cast<int>((std::max(ax, bx) + head) * u) + 1,
                      static_cast<int>((std::max(ay, by) + head) * u) + 1};
        c.Fill(
            box,
            [&](float x, float y) {
                return paint::SegmentSdf(x, y, ax * u, ay * u, sx * u, sy * u, width / 2 * u);
            },
            colour);
        // The direction turned by a quarter, used to set the two rear corners on either side of
        // the stroke's end.
        const float nx = -uy, ny = ux;
        const std::array<std::array<float, 2>, 3> tri{{
            {bx * u, by * u},
            {(sx - nx * head * 0.6f) * u, (sy - ny * head * 0.6f) * u},
            {(sx + nx * head * 0.6f) * u, (sy + ny * head * 0.6f) * u},
        }};
        c.Fill(
            box,
            [&](float x, float y) {
                // The triangle's three edges; whichever way round it was listed.
                float d = -1e9f, e = -1e9f;
                for (std::size_t i = 0; i < 3; ++i) {
                    const auto& p = tri[i];
                    const auto& q = tri[(i + 1) % 3];
                    const float ex = q[0] - p[0], ey = q[1] - p[1];
                    const float l = paint::Len(ex, ey);
                    // The signed distance in pixels from the line through this edge: its sign
                    // tells the side, and dividing by the edge's length makes it a true distance.
                    const float s = ((x - p[0]) * ey - (y - p[1]) * ex) / l;
                    d = std::max(d, s);
                    e = std::max(e, -s);
                }
                // Inside the triangle the three values of s share one sign, so either d or e is
                // negative. Outside, the signs are mixed and both are positive, so the smaller one
                // is below zero only within the shape.
                return std::min(d, e);
            },
            colour);
    }
};

// ---- the options screen --------------------------------------------------------------

// The options panel: the heading and the two sliders' captions, at their rows.
Canvas OptionsPanel() {
    // The size in units equals the panel's rectangle in the options layout, so positions here can
    // be read as offsets from that rectangle's corner.
    Sheet s(
        Plate(800, 330, pal::kPanelTop, pal::kPanelBottom, pal::kPanelEdge, 3, 28, 5, kMenuScale),
        kMenuScale);
    s.Line("Options", 56, 400, 84, pal::kGold, 3);
    s.RoundRect(400, 108, 300, 1.5f, 1.5f, WithAlpha(pal::kPanelEdge, 0.6f));
    // The sliders' rows: 150..212 and 214..276 in panel units.
    s.Line("Music", 34, 120, 193, pal::kCream);
    // Both captions have their baseline 43 units below the top of their row: 150 + 43 = 193 and
    // 214 + 43 = 257. If a row moves, its caption has to move by the same amount.
    s.Line("Effects", 34, 120, 257, pal::kCream);
    return s.c;
}

// The groove the thumbs ride in: a wedge that grows from quiet to loud.
Canvas SliderTrack() {
    // The height equals the thumb's 62 units. With half a thumb at either end, the centre's travel
    // runs from 31 to 448 - 31 = 417.
    Sheet s(448, 62, kMenuScale);
    const float u = s.u;
    // Thumb centres travel from 31 to 417 units.
    s.RoundRect(224, 31, 204, 13, 13, WithAlpha(pal::kNightDeep, 0.8f));
    s.c.Fill(
        Around(224 * u, 31 * u, 200 * u, 11 * u),
        [&](float x, float y) {
            // Runs from 0 at x = 24 to 1 at x = 424 and is held there beyond. The colour function
            // below uses the same formula, so shape and shade change together.
            const float t = std::clamp((x / u - 24) / 400, 0.f, 1.f);
            // Half the wedge's height, from 3 units at the quiet end to 10 at the loud one;
            // halfway it is 6.5, a band 13 units tall.
            const float half = (3 + 7 * t) * u;
            // The larger of two distances keeps only what lies in both shapes, so the wedge is cut
            // to the rounded ends of the groove.
            return std::max(paint::RoundRectSdf(x, y, 224 * u, 31 * u, 198 * u, 10 * u, 10 * u),
                            std::abs(y - 31 * u) - half);
        },
        [&](float x, float) {
            const float t = std::clamp((x / u - 24) / 400, 0.f, 1.f);
            return Mix(pal::kGoldDeep, pal::kGold, t);
        });
    // Five marks at the quarters of the thumb's travel: 31, 127.5, 224, 320.5 and 417.
    for (int i = 0; i <= 4; ++i) {
        const float x = 31 + 96.5f * static_cast<float>(i);
        s.Circle(x, 52, 2.5f, WithAlpha(pal::kCream, 0.55f));
    }
    return s.c;
}

enum class ThumbIcon { Note, Speaker };

// Painted from back to front: shadow, dark rim, coloured face, highlight, then the icon in white.
// Both icons share the same base and differ only in the last step.
Canvas SliderThumb(Color colour, Color deep, ThumbIcon icon) {
    Sheet s(62, 62, kMenuScale);
    const float u = s.u;
    s.Circle(31, 33, 28, WithAlpha(pal::kNightDeep, 0.6f), 3);
    s.Circle(31, 31, 27, deep);
    // The face is centred 2 units above the rim and is 3 smaller in radius, which leaves 1 unit of
    // rim at the top and 5 at the bottom, so the thumb looks raised.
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
        // The stems stand 5 units right of the centres of their note heads, and their tops are 4
        // units apart in height, matching the slope of the beam that joins them.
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
        // The corners must stay in this order round the shape, because the fill below tests only
        // one direction.
        const std::array<std::array<float, 2>, 4> cone{
            {{20 * u, 24 * u}, {32 * u, 15 * u}, {32 * u, 45 * u}, {20 * u, 36 * u}}};
        s.c.Fill(
            Around(26 * u, 30 * u, 8 * u, 16 * u),
            [&](float x, float y) {
                // Starts far below zero so that the first edge replaces it. The largest edge
                // distance is kept: at (26, 30) in units the edges give -8.4, -6, -8.4 and -6, so
                // d is -6 units and the point is inside. Listed the other way round, the signs
                // would flip.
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
        // Two sound waves around one centre, the second with the larger radius.
        for (float r : {8.f, 14.f}) {
            s.c.Fill(
                Around(34 * u, 30 * u, (r + 3) * u, (r + 3) * u),
                [&](float x, float y) {
                    // The absolute distance from the circle less 1.8 units leaves a band 3.6 units
                    // thick. It is then cut by a bent line that starts at x = 36 and moves right
                    // with height: 10 units above or below the middle, the cut is at 38.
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

// ---- the instructions ----------------------------------------------------------------

constexpr float kPageW = 960, kPageH = 600;

// The panels' plate without its gloss, which would band across the pictures.
Canvas PaintBlankPage() {
    // Runs while OpenPageKit is still filling the set, so it paints on a sheet of its own and must
    // not go through PageSheet, which would copy a blank that is not there yet.
    Sheet s(kPageW, kPageH, kPageScale);
    // The plate sits 2 units above the middle, leaving room below for the shadow that is drawn 3
    // units lower.
    const float u = s.u, cx = kPageW / 2, cy = kPageH / 2 - 2, hw = cx - 5, hh = kPageH / 2 - 5;
    s.RoundRect(cx, cy + 3, hw - 1, hh - 1, 30, WithAlpha(pal::kNightDeep, 0.6f), 6);
    s.RoundRect(cx, cy, hw, hh, 30, pal::kPanelEdge);
    // The inner fill is 3 units smaller on all sides and its corner radius drops from 30 to 27 as
    // well, so the light edge keeps an even width round the corners.
    s.c.Fill(
        Around(cx * u, cy * u, (hw - 3) * u, (hh - 3) * u),
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, cx * u, cy * u, (hw - 3) * u, (hh - 3) * u, 27 * u);
        },
        [&](float, float y) {
            return Mix(pal::kPanelTop, pal::kPanelBottom, std::clamp(y / (kPageH * u), 0.f, 1.f));
        });
    // A member of a local is not moved out on return by itself; the explicit move saves copying a
    // canvas of 1200 x 750 pixels.
    return std::move(s.c);
}

// Starts a page as a copy of the shared blank, so drawing on it leaves the blank as it was. Number
// counts from 0: page 0 is the picture "instructions-1".
Sheet PageSheet(int number, std::string_view title) {
    Sheet s(OpenPageKit().blank, kPageScale);
    s.Line(title, 50, kPageW / 2, 74, pal::kGold, 3);
    // Page dots: where the player is in the row of pages.
    for (int i = 0; i < kPages; ++i) {
        // Centres the row of dots 26 units apart: the six stand from 480 - 65 = 415 to 545.
        const float x = kPageW / 2 + (static_cast<float>(i) - (kPages - 1) / 2.0f) * 26;
        s.Circle(x, 566, i == number ? 7.f : 5.f,
                 i == number ? pal::kGold : WithAlpha(pal::kCream, 0.35f));
    }
    return s;
}

// Lines are 42 units apart, counted from the first baseline. Four lines from 360 end at 486, clear
// of the page dots at 566; a longer text needs a higher start. An empty line leaves a gap, since y
// still moves on.
void Body(Sheet& s, std::initializer_list<std::string_view> lines, float firstBaseline) {
    float y = firstBaseline;
    for (std::string_view l : lines) {
        s.Line(l, 31, kPageW / 2, y, pal::kCream, 2);
        y += 42;
    }
}

// Cells of the board, drawn as the game draws its grid: dark squares, light lines.
void GridPatch(Sheet& s, float x0, float y0, int cols, int rows, float cell) {
    const float w = cell * static_cast<float>(cols), h = cell * static_cast<float>(rows);
    s.RoundRect(x0 + w / 2, y0 + h / 2, w / 2 + 4, h / 2 + 4, 8, pal::kNightDeep);
    // One line more than there are columns, so that the right edge is closed too; the rows below
    // do the same.
    for (int i = 0; i <= cols; ++i)
        s.RoundRect(x0 + cell * static_cast<float>(i), y0 + h / 2, 1, h / 2, 0, pal::kGridLine);
    for (int j = 0; j <= rows; ++j)
        s.RoundRect(x0 + w / 2, y0 + cell * static_cast<float>(j), w / 2, 1, 0, pal::kGridLine);
}

void Tile(Sheet& s, std::string_view look, char letter, float cx, float cy, float size,
          float turn = 0) {
    // Joins the look and the letter into a picture name, such as "dealt-R" or "locked-S".
    s.Picture(std::string(look) + "-" + letter, cx, cy, size, turn);
}

// The word frame of the game: a gold band around the dealt tiles.
void WordFrame(Sheet& s, float cx, float cy, float hw, float hh) {
    // Three plates from largest to smallest, each covering the middle of the one before. What
    // stays visible is a dark rim of 3 units, a gold band of 6, and the ground for the tiles.
    s.RoundRect(cx, cy, hw + 9, hh + 9, 12, pal::kGoldDeep);
    s.RoundRect(cx, cy, hw + 6, hh + 6, 10, pal::kGold);
    s.RoundRect(cx, cy, hw, hh, 6, pal::kNightDeep);
}

// A fingertip: a soft disc where the player touches.
void Finger(Sheet& s, float cx, float cy) {
    // A wide faint disc under a small bright one. The pages draw it after the things it touches,
    // so it lies on top of them.
    s.Circle(cx, cy, 22, WithAlpha(pal::kWhite, 0.25f), 6);
    s.Circle(cx, cy, 13, WithAlpha(pal::kWhite, 0.75f), 2);
}

Canvas PageDragAndOk() {
    Sheet s = PageSheet(0, "Build words");
    // The dealt word in its frame, one letter on its way to the board.
    WordFrame(s, 250, 150, 110, 38);
    // The frame has room for three tiles, at 180, 250 and 320. The last place stays empty because
    // its T is the one being dragged, and the arrow starts from there.
    Tile(s, "dealt", 'R', 180, 150, 70);
    Tile(s, "dealt", 'O', 250, 150, 70);
    GridPatch(s, 120, 226, 5, 3, 60);
    // The bottom row of the grid: with its top at 226 and cells of 60, the third row is centred on
    // 226 + 150 = 376. The T is drawn larger, tilted and off the cell centres, as a tile still in
    // the hand.
    Tile(s, "locked", 'S', 150, 376, 60);
    Tile(s, "locked", 'U', 210, 376, 60);
    Tile(s, "locked", 'N', 270, 376, 60);
    Tile(s, "dealt", 'T', 302, 272, 66, 0.12f);
    Finger(s, 314, 284);
    s.Arrow(320, 180, 318, 236, 8, WithAlpha(pal::kCream, 0.8f));
    // OK plays the letters.
    s.Picture("button-ok", 720, 230, 150);
    Finger(s, 745, 242);
    s.Line("then press OK", 30, 720, 314, pal::kGold);
    Body(s,
         {"Drag the dealt letters from the gold frame",
          "into free cells of the board, then press OK."},
         470);
    s.Line("Swipe for more", 24, kPageW - 196, 574, WithAlpha(pal::kCream, 0.7f), 0);
    s.Arrow(kPageW - 82, 566, kPageW - 44, 566, 5, WithAlpha(pal::kCream, 0.7f));
    return s.c;
}

Canvas PageAcrossAndDown() {
    Sheet s = PageSheet(1, "Across and down");
    // Nine cells of 58 are 522 units wide, so starting at 480 - 261 = 219 centres the grid on the
    // page.
    const float cell = 58, x0 = 480 - cell * 4.5f, y0 = 118;
    GridPatch(s, x0, y0, 9, 5, cell);
    // Gives the centre of a cell, counting columns and rows from 0: column 3, row 3 is 219 + 203 =
    // 422 across and 118 + 203 = 321 down.
    auto at = [&](int col, int row) {
        return std::array<float, 2>{x0 + cell * (static_cast<float>(col) + 0.5f),
                                    y0 + cell * (static_cast<float>(row) + 0.5f)};
    };
    constexpr std::string_view kLocked = "PLANET";
    for (int i = 0; i < 6; ++i) {
        // The word starts in column 1, which puts its A in column 3. The cell taken for CAT below
        // depends on that, so word, start and cell have to change together.
        const auto p = at(i + 1, 3);
        Tile(s, "locked", kLocked[static_cast<std::size_t>(i)], p[0], p[1], cell);
    }
    // C and T dealt above and below the locked A make CAT, down.
    const auto a = at(3, 3);
    // The green patch comes after the locked word and before C and T: the A shows through it,
    // while the two new letters lie on top.
    s.RoundRect(a[0], a[1], cell / 2 + 5, cell * 1.5f + 5, 10, WithAlpha(pal::kGreen, 0.45f), 4);
    Tile(s, "dealt", 'C', a[0], a[1] - cell, cell);
    Tile(s, "dealt", 'T', a[0], a[1] + cell, cell);
    s.Line("CAT", 26, a[0] + cell * 1.55f, y0 + cell * 1.75f, pal::kGreen, 0);
    s.Arrow(a[0] + cell * 0.75f, y0 + cell * 1.3f, a[0] + cell * 0.75f, y0 + cell * 2.95f, 5,
            pal::kGreen);
    Body(s,
         {"A word runs across or down, holds a new letter",
          "and a locked one, and is three letters or more.", "Real words lock for good and score."},
         456);
    return s.c;
}

Canvas PageValues() {
    Sheet s = PageSheet(2, "Letter values");
    struct Shown {
        char letter;
        const char* value;
    };
    // These examples have to agree with the values told in the text below.
    static constexpr Shown kShown[] = {{'E', "20"}, {'S', "50"}, {'K', "100"}, {'Z', "200"}};
    // Four tiles have three gaps of 170 between their centres, so the first stands half of 510
    // left of the middle, at 225, and the last at 735.
    float x = 480 - 3 * 170 / 2.0f;
    for (const Shown& t : kShown) {
        Tile(s, "dealt", t.letter, x, 200, 120);
        s.Line(t.value, 40, x, 318, pal::kGold);
        x += 170;
    }
    Body(s,
         {"Vowels are worth 20, most letters 50,", "rare letters 100, Q and Z 200.",
          "A word scores the sum of its letters."},
         410);
    return s.c;
}

Canvas PageBonuses() {
    Sheet s = PageSheet(3, "Bonus squares");
    struct Shown {
        const char* picture;
        const char* caption;
    };
    static constexpr Shown kShown[] = {{"bonus-X2", "double"},
                                       {"bonus-X3", "triple"},
                                       {"bonus-X4", "quadruple"},
                                       {"bonus-P1000", "+1000"},
                                       {"bonus-P10000", "+10000"}};
    // The same centring for five pictures and four gaps of 150: from 180 to 780.
    float x = 480 - 4 * 150 / 2.0f;
    for (const Shown& b : kShown) {
        s.Picture(b.picture, x, 170, 92);
        s.Line(b.caption, 28, x, 256, pal::kCream);
        x += 150;
    }
    Body(s, {"The first bonus square a word covers", "multiplies its score or adds points."}, 338);
    // The full-word bonus: every dealt letter used.
    s.RoundRect(480, 452, 390, 48, 18, WithAlpha(pal::kNightDeep, 0.5f));
    s.Picture("spark", 132, 452, 56);
    s.Line("Use every dealt letter in words: 1000 more!", 29, 500, 463, pal::kGold);
    return s.c;
}

Canvas PageOrphans() {
    Sheet s = PageSheet(4, "Orphans and lives");
    // The lives counter as the game shows it.
    s.Picture("lives-heart", 250, 190, 96);
    s.Line("20", 54, 250, 300, pal::kCream);
    s.Line("lives", 28, 250, 338, WithAlpha(pal::kCream, 0.8f), 0);
    // A lonely letter, away from every word, breaks.
    GridPatch(s, 520, 130, 4, 3, 64);
    // The locked letters fill the two left cells of the bottom row, and the Q hangs in the top row
    // with an empty row between, so it visibly joins no word.
    Tile(s, "locked", 'O', 552, 290, 64);
    Tile(s, "locked", 'N', 616, 290, 64);
    Tile(s, "dealt", 'Q', 712, 162, 64, 0.15f);
    s.Picture("heartbreak", 712, 236, 84);
    // Points from the broken letter's side towards the lives counter, linking the loss to its
    // cost.
    s.Arrow(420, 220, 330, 220, 7, WithAlpha(pal::kRed, 0.9f));
    Body(s,
         {"A dealt letter left out of every word is an orphan:", "it is removed and costs a life.",
          "The game ends when the lives run out."},
         422);
    return s.c;
}

Canvas PageFuse() {
    Sheet s = PageSheet(5, "Fuse, scrolling and pause");
    const float u = s.u;
    // The fuse: a burning cord with its countdown.
    s.c.Fill(
        Around(230 * u, 170 * u, 150 * u, 40 * u),
        [&](float x, float y) {
            // Turns the pixel position back into units, in which the wave and its ends are
            // written.
            const float t = x / u;
            // A sine wave 18 units up and down around 170 that starts at the cord's left end, x =
            // 90.
            const float wave = 170 + std::sin((t - 90) / 30) * 18;
            // The first part is a band 5 units above and below the wave, the second cuts it off at
            // 90 and 360. The result is multiplied by u because the fill works in pixels.
            return std::max(std::abs(y / u - wave) - 5, std::max(90 - t, t - 360)) * u;
        },
        [&](float x, float) {
            const float t = std::clamp((x / u - 90) / 270, 0.f, 1.f);
            return Mix(pal::kGoldDeep, pal::kGold, t);
        });
    // Uses the cord's own formula at x = 362, where 362 - 90 = 272, so the spark sits on the
    // burning end at a height of about 176. If the wave changes, this line must follow.
    s.Picture("spark", 362, 170 + std::sin(272.f / 30) * 18, 70);
    s.Line("90", 46, 230, 262, pal::kCream);
    s.Line("seconds a turn", 26, 230, 296, WithAlpha(pal::kCream, 0.8f), 0);
    // The scroll strip on the board's right.
    GridPatch(s, 540, 118, 3, 3, 58);
    // The strip lies just outside the grid, which ends at 540 + 174 = 714; the strip runs from 719
    // to 771.
    s.RoundRect(745, 205, 26, 90, 13, WithAlpha(pal::kCream, 0.18f));
    s.Arrow(745, 186, 745, 122, 7, pal::kCream);
    s.Arrow(745, 224, 745, 288, 7, pal::kCream);
    Finger(s, 745, 205);
    s.Line("scroll", 24, 745, 326, WithAlpha(pal::kCream, 0.8f), 0);
    s.Picture("button-pause", 860, 205, 70);
    s.Line("pause", 24, 860, 270, WithAlpha(pal::kCream, 0.8f), 0);
    Body(s,
         {"Play your letters before the fuse burns out,", "or the game is over.",
          "Drag up or down at the board's right edge to scroll;", "pause stops the clock."},
         360);
    return s.c;
}

// ---- the more-games screen and the banner -------------------------------------------

struct Promo {
    const char* title;
    const char* line1;
    const char* line2;
    // Needs at least two characters: PromoTile puts the first on the front left tile and the
    // second on the other.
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
    // The view of length 1 passes a single letter of the pair. CandyTile gets its size in pixels,
    // hence the factor s.u, while Line takes units.
    const Canvas a =
        CandyTile(pal::kGold, pal::kGoldDeep, std::string_view(p.letters, 1), 70 * s.u);
    const Canvas b =
        CandyTile(pal::kNightHigh, pal::kNightDeep, std::string_view(p.letters + 1, 1), 70 * s.u);
    s.c.Draw(a, 78 * s.u, 90 * s.u, -0.12f);
    // Drawn second, so it overlaps the gold tile: the centres are 56 units apart and the tiles 70
    // wide. The opposite turns fan them out.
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

Canvas Banner() {
    // The same 400 x 84 units as the banner's rectangle in the menu layout.
    Sheet s(
        Plate(400, 84, Shade(pal::kGold, -0.1f), pal::kGoldDeep, pal::kCream, 3, 22, 4, kMenuScale),
        kMenuScale);
    const Canvas t = CandyTile(pal::kPurple, pal::kPurpleDeep, "W", 56 * s.u);
    s.c.Draw(t, 50 * s.u, 38 * s.u, -0.15f);
    // Both lines are centred on 226 instead of the middle at 200, to make room for the tile on the
    // left.
    s.Line("More word games", 30, 226, 40, pal::kInk, 0);
    s.Line("from the makers of Glyphery", 19, 226, 64, Shade(pal::kInk, -0.2f), 0);
    return s.c;
}

using Maker = Canvas (*)();
// Ties a picture's name to the function that paints it. Maker is a plain function pointer, so the
// lambdas in the table can capture nothing; their arguments are written out in their bodies.
struct Named {
    std::string_view name;
    Maker make;
};
// The layouts ask for pictures by these names, some of them put together at run time, such as
// "instructions-" plus a number or a button's name plus "-pressed". A renamed entry has to be
// changed there as well.
const Named kPictures[] = {
    {"options-panel", OptionsPanel},
    {"slider-track", SliderTrack},
    {"slider-thumb-music", [] { return SliderThumb(pal::kPink, pal::kPinkDeep, ThumbIcon::Note); }},
    {"slider-thumb-sound",
     [] { return SliderThumb(pal::kSky, pal::kSkyDeep, ThumbIcon::Speaker); }},
    {"button-more",
     [] { return MenuButton("Games", pal::kPink, pal::kPinkDeep, Icon::Star, false); }},
    {"button-more-pressed",
     [] { return MenuButton("Games", pal::kPink, pal::kPinkDeep, Icon::Star, true); }},
    {"instructions-1", PageDragAndOk},
    {"instructions-2", PageAcrossAndDown},
    {"instructions-3", PageValues},
    {"instructions-4", PageBonuses},
    {"instructions-5", PageOrphans},
    {"instructions-6", PageFuse},
    {"advert-heading", AdvertHeading},
    {"advert-1", [] { return PromoTile(kPromos[0]); }},
    {"advert-2", [] { return PromoTile(kPromos[1]); }},
    {"advert-3", [] { return PromoTile(kPromos[2]); }},
    {"advert-4", [] { return PromoTile(kPromos[3]); }},
    {"banner", Banner},
};

}  // namespace

// Searches the table in order and paints the picture anew on a match; results are not kept here.
// For an unknown name it returns false and leaves out as it was.
bool PaintScreensPicture(std::string_view name, Canvas& out) {
    for (const Named& n : kPictures)
        if (n.name == name) {
            out = n.make();
            // Counted only after the page is finished, because this call may drop the shared set
            // that the page was drawing from. The finished canvas is a separate value and outlives
            // it.
            if (name.starts_with("instructions-")) PagePainted();
            return true;
        }
    return false;
}

// Returns the names in table order as strings of their own, without painting anything.
std::vector<std::string> ScreensPictureNames() {
    std::vector<std::string> names;
    for (const Named& n : kPictures) names.emplace_back(n.name);
    return names;
}

}  // namespace content::kit
