#include "content/instructions/InstructArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "content/kit/Sheet.h"
#include "platform/font.h"

namespace content {
namespace {

using namespace kit;

// Instruction pages are the largest pictures of the game; a little over one pixel per
// unit keeps their text sharp at the reference size without a long paint.
constexpr float kPageScale = 1.25f;

constexpr int kPages = 6;

constexpr float kPageW = 960, kPageH = 600;
// The pages of a screen held upright: the same pictures over a taller plate, and under
// them the words larger, wrapped to the page's width.
constexpr float kTallPageH = kInstructTallPageH, kTallBodyDrop = 60, kTallBody = 40,
                kTallLeading = 56, kTallBodyWidth = 880;
bool tallPage = false;
// A place near the page's bottom edge (the page dots), on the page being painted.
float FromBottom(float y) {
    return tallPage ? y + (kTallPageH - kPageH) : y;
}

// What the instruction pages share while they are painted: their blank plate and the
// game's pictures they show. The pages are painted one after another when the
// instructions first open; the set goes once all of them are done, so its floats do
// not outlive the painting.
struct PageKit {
    Canvas blank, blankTall;
    std::map<std::string, Canvas, std::less<>> pictures;
    int pagesPainted = 0;
};

std::unique_ptr<PageKit>& PageKitSlot() {
    static std::unique_ptr<PageKit> kit;
    return kit;
}

Canvas PaintBlankPage(float height);

PageKit& OpenPageKit() {
    std::unique_ptr<PageKit>& kit = PageKitSlot();
    if (!kit) {
        kit = std::make_unique<PageKit>();
        kit->blank = PaintBlankPage(kPageH);
        kit->blankTall = PaintBlankPage(kTallPageH);
    }
    return *kit;
}

void PagePainted() {
    std::unique_ptr<PageKit>& kit = PageKitSlot();
    if (kit && ++kit->pagesPainted >= kPages) kit.reset();
}

// A picture of the game's table, its width `wUnits`, centred on (cx, cy), turned.
void ShowPicture(Sheet& s, std::string_view name, float cx, float cy, float wUnits, float turn = 0,
                 Color tint = {}) {
    auto& cache = OpenPageKit().pictures;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(std::string(name), PictureCanvas(name)).first;
    const Canvas& src = it->second;
    if (src.Width() == 0) return;
    s.c.Draw(src, cx * s.u, cy * s.u, turn, wUnits * s.u / static_cast<float>(src.Width()), tint);
}

// The pages of a screen held upright are drawn at about 0.38 px a unit: their small
// lines are painted at least this large there (0 for the other pages).
float smallestType = 0;
float Small(float size) {
    return std::max(size, smallestType);
}

// The panels' plate without its gloss, which would band across the pictures.
Canvas PaintBlankPage(float height) {
    Sheet s(kPageW, height, kPageScale);
    const float u = s.u, cx = kPageW / 2, cy = height / 2 - 2, hw = cx - 5, hh = height / 2 - 5;
    s.RoundRect(cx, cy + 3, hw - 1, hh - 1, 30, WithAlpha(pal::kNightDeep, 0.6f), 6);
    s.RoundRect(cx, cy, hw, hh, 30, pal::kPanelEdge);
    s.c.Fill(
        Around(cx * u, cy * u, (hw - 3) * u, (hh - 3) * u),
        [&](float x, float y) {
            return paint::RoundRectSdf(x, y, cx * u, cy * u, (hw - 3) * u, (hh - 3) * u, 27 * u);
        },
        [&](float, float y) {
            return Mix(pal::kPanelTop, pal::kPanelBottom, std::clamp(y / (height * u), 0.f, 1.f));
        });
    return std::move(s.c);
}

Sheet PageSheet(int number, std::string_view title) {
    PageKit& kit = OpenPageKit();
    Sheet s(tallPage ? kit.blankTall : kit.blank, kPageScale);
    s.Line(title, 50, kPageW / 2, 74, pal::kGold, 3);
    // Page dots: where the player is in the row of pages.
    for (int i = 0; i < kPages; ++i) {
        const float x = kPageW / 2 + (static_cast<float>(i) - (kPages - 1) / 2.0f) * 26;
        s.Circle(x, FromBottom(566), i == number ? 7.f : 5.f,
                 i == number ? pal::kGold : WithAlpha(pal::kCream, 0.35f));
    }
    return s;
}

// The page's words from that baseline on; upright they start tallTop down the page
// (by default a little lower than on the classic page, for the larger type).
void Body(Sheet& s, std::initializer_list<std::string_view> lines, float firstBaseline,
          float tallTop = 0) {
    if (!tallPage) {
        float y = firstBaseline;
        for (std::string_view l : lines) {
            s.Line(l, 31, kPageW / 2, y, pal::kCream, 2);
            y += 42;
        }
        return;
    }
    // Upright: the words as one text, wrapped afresh at the larger size.
    std::string text;
    for (std::string_view l : lines) {
        if (!text.empty()) text += ' ';
        text += l;
    }
    const eng::Font* font = Face();
    const float px = kTallBody * s.u, room = kTallBodyWidth * s.u;
    float y = tallTop > 0 ? tallTop : firstBaseline + kTallBodyDrop;
    std::string line;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        std::string longer = line;
        if (!longer.empty()) longer += ' ';
        longer += word;
        if (!line.empty() && font && font->MeasureText(longer, px) > room) {
            s.Line(line, kTallBody, kPageW / 2, y, pal::kCream, 2);
            y += kTallLeading;
            line = word;
        } else {
            line = longer;
        }
        at = end + 1;
    }
    if (!line.empty()) s.Line(line, kTallBody, kPageW / 2, y, pal::kCream, 2);
}

// Cells of the board, drawn as the game draws its grid: dark squares, light lines.
void GridPatch(Sheet& s, float x0, float y0, int cols, int rows, float cell) {
    const float w = cell * static_cast<float>(cols), h = cell * static_cast<float>(rows);
    s.RoundRect(x0 + w / 2, y0 + h / 2, w / 2 + 4, h / 2 + 4, 8, pal::kNightDeep);
    for (int i = 0; i <= cols; ++i)
        s.RoundRect(x0 + cell * static_cast<float>(i), y0 + h / 2, 1, h / 2, 0, pal::kGridLine);
    for (int j = 0; j <= rows; ++j)
        s.RoundRect(x0 + w / 2, y0 + cell * static_cast<float>(j), w / 2, 1, 0, pal::kGridLine);
}

void Tile(Sheet& s, std::string_view look, char letter, float cx, float cy, float size,
          float turn = 0) {
    ShowPicture(s, std::string(look) + "-" + letter, cx, cy, size, turn);
}

// The word frame of the game: a gold band around the dealt tiles.
void WordFrame(Sheet& s, float cx, float cy, float hw, float hh) {
    s.RoundRect(cx, cy, hw + 9, hh + 9, 12, pal::kGoldDeep);
    s.RoundRect(cx, cy, hw + 6, hh + 6, 10, pal::kGold);
    s.RoundRect(cx, cy, hw, hh, 6, pal::kNightDeep);
}

// A fingertip: a soft disc where the player touches.
void Finger(Sheet& s, float cx, float cy) {
    s.Circle(cx, cy, 22, WithAlpha(pal::kWhite, 0.25f), 6);
    s.Circle(cx, cy, 13, WithAlpha(pal::kWhite, 0.75f), 2);
}

Canvas PageDragAndOk() {
    Sheet s = PageSheet(0, "Build words");
    // The dealt word in its frame, one letter on its way to the board.
    WordFrame(s, 250, 150, 110, 38);
    Tile(s, "dealt", 'R', 180, 150, 70);
    Tile(s, "dealt", 'O', 250, 150, 70);
    GridPatch(s, 120, 226, 5, 3, 60);
    Tile(s, "locked", 'S', 150, 376, 60);
    Tile(s, "locked", 'U', 210, 376, 60);
    Tile(s, "locked", 'N', 270, 376, 60);
    // K dropped on the cell after SUN makes SUNK, a word the rules score.
    Tile(s, "dealt", 'K', 330, 376, 60);
    Finger(s, 342, 388);
    s.Arrow(300, 180, 326, 330, 8, WithAlpha(pal::kCream, 0.8f));
    // OK plays the letters.
    ShowPicture(s, "button-ok", 720, 230, 150);
    Finger(s, 745, 242);
    s.Line("then press OK", Small(30), 720, 314, pal::kGold);
    Body(s,
         {"Drag the dealt letters from the gold frame",
          "into free cells of the board, then press OK."},
         470);
    s.Line("Swipe for more", Small(24), kPageW - 196 - (Small(24) - 24) * 3, FromBottom(574),
           WithAlpha(pal::kCream, 0.7f), 0);
    s.Arrow(kPageW - 82, FromBottom(566), kPageW - 44, FromBottom(566), 5,
            WithAlpha(pal::kCream, 0.7f));
    return s.c;
}

Canvas PageAcrossAndDown() {
    Sheet s = PageSheet(1, "Across and down");
    const float cell = 58, x0 = 480 - cell * 4.5f, y0 = 118;
    GridPatch(s, x0, y0, 9, 5, cell);
    auto at = [&](int col, int row) {
        return std::array<float, 2>{x0 + cell * (static_cast<float>(col) + 0.5f),
                                    y0 + cell * (static_cast<float>(row) + 0.5f)};
    };
    constexpr std::string_view kLocked = "PLANET";
    for (int i = 0; i < 6; ++i) {
        const auto p = at(i + 1, 3);
        Tile(s, "locked", kLocked[static_cast<std::size_t>(i)], p[0], p[1], cell);
    }
    // C and T dealt above and below the locked A make CAT, down.
    const auto a = at(3, 3);
    s.RoundRect(a[0], a[1], cell / 2 + 5, cell * 1.5f + 5, 10, WithAlpha(pal::kGreen, 0.45f), 4);
    Tile(s, "dealt", 'C', a[0], a[1] - cell, cell);
    Tile(s, "dealt", 'T', a[0], a[1] + cell, cell);
    s.Line("CAT", Small(26), a[0] + cell * 1.55f, y0 + cell * 1.75f, pal::kGreen, 0);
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
    static constexpr Shown kShown[] = {{'E', "20"}, {'S', "50"}, {'K', "100"}, {'Z', "200"}};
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
    float x = 480 - 4 * 150 / 2.0f;
    for (const Shown& b : kShown) {
        ShowPicture(s, b.picture, x, 170, 92);
        s.Line(b.caption, Small(28), x, 256, pal::kCream);
        x += 150;
    }
    // Upright the words go under the full-word bonus's box.
    Body(s, {"The first bonus square a word covers", "multiplies its score or adds points."}, 338,
         550);
    // The full-word bonus: every dealt letter used.
    s.RoundRect(480, 452, 390, 48, 18, WithAlpha(pal::kNightDeep, 0.5f));
    ShowPicture(s, "spark", 132, 452, 56);
    s.Line("Use every dealt letter in words: 1000 more!", Small(29), 500, 463, pal::kGold);
    return s.c;
}

Canvas PageOrphans() {
    Sheet s = PageSheet(4, "Orphans and lives");
    // The lives counter as the game shows it.
    ShowPicture(s, "lives-heart", 250, 190, 96);
    s.Line("20", 54, 250, 300, pal::kCream);
    s.Line("lives", Small(28), 250, 338, WithAlpha(pal::kCream, 0.8f), 0);
    // A lonely letter, away from every word, breaks.
    GridPatch(s, 520, 130, 4, 3, 64);
    Tile(s, "locked", 'O', 552, 290, 64);
    Tile(s, "locked", 'N', 616, 290, 64);
    Tile(s, "dealt", 'Q', 712, 162, 64, 0.15f);
    ShowPicture(s, "heartbreak", 712, 236, 84);
    s.Arrow(420, 220, 330, 220, 7, WithAlpha(pal::kRed, 0.9f));
    // The two scanning rules that make orphans of letters a player meant for words.
    Body(s,
         {"A dealt letter left out of every word is an orphan:",
          "it is removed and costs a life; no lives, game over.",
          "A run too short or with no locked letter ends its",
          "row's or column's scan, hiding any word beyond it;",
          "a letter locked by a down word starts no across word."},
         392);
    return s.c;
}

Canvas PageFuse() {
    Sheet s = PageSheet(5, "Fuse, scrolling and pause");
    const float u = s.u;
    // The fuse: a burning cord with its countdown.
    s.c.Fill(
        Around(230 * u, 170 * u, 150 * u, 40 * u),
        [&](float x, float y) {
            const float t = x / u;
            const float wave = 170 + std::sin((t - 90) / 30) * 18;
            return std::max(std::abs(y / u - wave) - 5, std::max(90 - t, t - 360)) * u;
        },
        [&](float x, float) {
            const float t = std::clamp((x / u - 90) / 270, 0.f, 1.f);
            return Mix(pal::kGoldDeep, pal::kGold, t);
        });
    ShowPicture(s, "spark", 362, 170 + std::sin(272.f / 30) * 18, 70);
    s.Line("90", 46, 230, 262, pal::kCream);
    s.Line("seconds a turn", Small(26), 230, 296, WithAlpha(pal::kCream, 0.8f), 0);
    // The scroll strip on the board's right.
    GridPatch(s, 540, 118, 3, 3, 58);
    s.RoundRect(745, 205, 26, 90, 13, WithAlpha(pal::kCream, 0.18f));
    s.Arrow(745, 186, 745, 122, 7, pal::kCream);
    s.Arrow(745, 224, 745, 288, 7, pal::kCream);
    Finger(s, 745, 205);
    s.Line("scroll", Small(24), 745, 326, WithAlpha(pal::kCream, 0.8f), 0);
    ShowPicture(s, "button-pause", 860, 205, 70);
    s.Line("pause", Small(24), 860, 270, WithAlpha(pal::kCream, 0.8f), 0);
    Body(s,
         {"Play your letters before the fuse burns out,", "or the game is over.",
          "Drag up or down at the board's right edge to scroll;", "pause stops the clock."},
         360);
    return s.c;
}

const NamedPicture kPictures[] = {
    {"instructions-1", PageDragAndOk}, {"instructions-2", PageAcrossAndDown},
    {"instructions-3", PageValues},    {"instructions-4", PageBonuses},
    {"instructions-5", PageOrphans},   {"instructions-6", PageFuse},
};

// Painted through the set's own function rather than its table, so that the pages'
// shared kit is let go once the last of them is painted.
// "instructions-tall-N" is page N with its small lines painted for an upright screen.
constexpr std::string_view kTall = "instructions-tall-";

bool PaintPage(std::string_view name, Canvas& out) {
    const bool tall = name.starts_with(kTall);
    const std::string classic =
        tall ? "instructions-" + std::string(name.substr(kTall.size())) : std::string(name);
    for (const NamedPicture& n : kPictures)
        if (n.name == classic) {
            smallestType = tall ? 30 : 0;
            tallPage = tall;
            out = n.make();
            smallestType = 0;
            tallPage = false;
            PagePainted();
            return true;
        }
    return false;
}

void PageNames(std::vector<std::string>& names) {
    for (const NamedPicture& n : kPictures) names.emplace_back(n.name);
    for (int i = 1; i <= kPages; ++i) names.push_back(std::string(kTall) + std::to_string(i));
}

}  // namespace

const PictureSet kInstructPictures{{}, PaintPage, PageNames};

}  // namespace content
