// Paints every generated picture into one contact sheet, plus two mock-ups of the game
// and the menu composed from the same pictures at their scene sizes, and reports how long
// painting the whole set takes.
//
//   glyphery-art-sheet [out-dir]     writes art-sheet.png, mock-game.png, mock-menu.png
#include <stb_image_write.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "content/kit/Art.h"
#include "content/kit/ArtPainter.h"
#include "content/kit/Palette.h"
#include "platform/font.h"

namespace {

using content::paint::Canvas;
using content::paint::Color;
namespace pal = content::palette;

Canvas FromTexture(const eng::Texture& t) {
    Canvas c(t.width, t.height);
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            const std::uint8_t* p =
                &t.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) +
                         static_cast<std::size_t>(x)) *
                        4];
            c.Blend(x, y,
                    {static_cast<float>(p[0]) / 255.f, static_cast<float>(p[1]) / 255.f,
                     static_cast<float>(p[2]) / 255.f, static_cast<float>(p[3]) / 255.f},
                    1);
        }
    return c;
}

// The output folder must already exist, since nothing here creates it; a failed write is printed
// and returned as false rather than ending the run.
bool Save(const Canvas& c, const std::string& path) {
    eng::Texture t;
    c.WriteTo(t);
    // The sheet is shown as it would be on screen: opaque.
    for (std::size_t i = 3; i < t.rgba.size(); i += 4) t.rgba[i] = 255;
    const bool ok = stbi_write_png(path.c_str(), t.width, t.height, 4, t.rgba.data(), t.width * 4);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", path.c_str());
    return ok;
}

// The distance function returns -1 everywhere, so the whole box counts as inside the shape.
// Coordinates are canvas pixels with y down, and the edges are truncated to whole numbers.
void Rect(Canvas& c, float x, float y, float w, float h, Color col) {
    c.Fill(
        content::paint::Box{static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + w),
                            static_cast<int>(y + h)},
        [](float, float) { return -1.f; }, col);
}

// Draws a picture stretched to a world-sized box whose centre is (x, y) in the game's
// world units (y up), on a 1024 x 768 canvas.
void Sprite(Canvas& c, const std::string& name, float x, float y, float w, float h,
            Color tint = {}) {
    // The lookup result is dereferenced at once, so the name must be one that Picture can supply.
    const Canvas p = FromTexture(*content::Picture(name));
    // The scale comes from w alone, so the drawn height follows the picture's own proportions. The
    // subtraction flips the axis: world y 704 lands on canvas row 64.
    c.Draw(p, x, 768 - y, 0, w / static_cast<float>(p.Width()), tint);
    (void)h;
}

void Label(Canvas& c, std::string_view text, float x, float y, float size) {
    const Canvas t = content::paint::Text(eng::Font::Default().get(), text, size, pal::kWhite);
    c.Draw(t, x, 768 - y);
}

Canvas MockGame() {
    Canvas c(1024, 768);
    Rect(c, 0, 0, 1024, 768, pal::kNight);
    for (int i = 0; i < 16; ++i)
        Rect(c, 31.f + 64.f * static_cast<float>(i), 0, 2, 768, pal::kGridLine);
    for (int i = 0; i < 12; ++i)
        Rect(c, 0, 768 - 33.f - 64.f * static_cast<float>(i), 1024, 2, pal::kGridLine);
    Rect(c, 0, 0, 8, 768, pal::kGold);
    Rect(c, 1016, 0, 8, 768, pal::kGold);
    Rect(c, 0, 760, 1024, 8, pal::kGold);
    const struct {
        const char* name;
        int x, y;
    } bonus[] = {{"bonus-X2", 0, 0},    {"bonus-X2", 7, 0},  {"bonus-X2", 14, 0},
                 {"bonus-X2", 0, 7},    {"bonus-X2", 7, 7},  {"bonus-X2", 14, 7},
                 {"bonus-X3", 3, 4},    {"bonus-X4", 11, 4}, {"bonus-P1000", 5, 6},
                 {"bonus-P10000", 9, 6}};
    for (const auto& b : bonus)
        Sprite(c, b.name, 64.f * static_cast<float>(b.x) + 64, 64.f * static_cast<float>(b.y) + 64,
               64, 64);
    const std::string word = "PUZZLE";
    for (std::size_t i = 0; i < word.size(); ++i)
        Sprite(c, std::string("locked-") + word[i], 64.f * static_cast<float>(4 + i) + 64,
               64 * 2 + 64, 64, 64);
    const std::string down = "ORDER";
    for (std::size_t i = 1; i < down.size(); ++i)
        Sprite(c, std::string("locked-") + down[i], 64 * 7 + 64,
               64.f * static_cast<float>(2 + i) + 64 - 64 * 2 * 0, 64, 64,
               i == 2 ? Color{0, 1, 0, 1} : Color{1, 0.85f, 0.62f, 1});
    // The word frame around a five-letter deal, its stroke 50 units wide.
    const Canvas stripes = FromTexture(*content::Picture("highlight-stripes"));
    const float fx0 = 352, fy0 = 768 - 672 - 64, fw = 320, fh = 64;
    for (float x = fx0 - 25; x < fx0 + fw + 25; x += 25) {
        c.Draw(stripes, x + 12.5f, fy0 - 12.5f + 0, 0, 25.f / 64 * 1.0f);
        c.Draw(stripes, x + 12.5f, fy0 + fh + 12.5f, 0, 25.f / 64);
    }
    for (float y = fy0; y < fy0 + fh; y += 25) {
        c.Draw(stripes, fx0 - 12.5f, y + 12.5f, 1.5708f, 25.f / 64);
        c.Draw(stripes, fx0 + fw + 12.5f, y + 12.5f, 1.5708f, 25.f / 64);
    }
    const std::string deal = "@RAFT";
    for (std::size_t i = 0; i < deal.size(); ++i)
        Sprite(c, std::string("dealt-") + deal[i], fx0 + 64.f * static_cast<float>(i) + 32,
               672 + 32, 64, 64);
    Sprite(c, "dealt-S", 64 * 11 + 64, 64 * 2 + 64, 64, 64, {1, 0.85f, 0.62f, 1});
    Sprite(c, "dealt-Q", 64 * 12 + 64, 64 * 2 + 64, 64, 64, {1, 0, 0, 1});
    for (const auto& [y, cap] : {std::pair{610.f, "SCORE"}, {500.f, "WORDS"}, {390.f, "BONUS"}}) {
        Sprite(c, "panel", 896, y, 224, 88);
        Label(c, cap, 896, y + 22, 22);
        Label(c, "1250", 896, y - 12, 40);
    }
    Sprite(c, "button-ok", 824, 704, 112, 64);
    Sprite(c, "spark", 620, 748 - 364 + 364, 40, 40);
    Label(c, "72.40", 960, 704, 26);
    Sprite(c, "button-pause", 36, 732, 56, 56);
    Sprite(c, "lives-heart", 150, 748, 40, 36);
    Label(c, "20", 212, 748, 32);
    Sprite(c, "label-MultiplierX3", 3 * 64 + 64, 5 * 64 + 64, 128, 48);
    Label(c, "x3", 3 * 64 + 64, 5 * 64 + 64, 40);
    Sprite(c, "heartbreak", 800, 260, 96, 96);
    return c;
}

Canvas MockGameOver() {
    Canvas c = MockGame();
    // Order matters from here: the translucent overlay goes over the finished game first, so that
    // the explosion, title and buttons drawn after it are not dimmed.
    Sprite(c, "overlay", 512, 384, 1024, 768, {0.1f, 0.1f, 0.2f, 0.35f});
    Sprite(c, "explosion", 512, 200, 512, 512);
    Sprite(c, "gameover", 512, 420, 560, 160);
    Label(c, "GAME OVER", 512, 420, 96);
    for (const auto& [x, name, cap] : {std::tuple{292.f, "button-Replay", "Replay"},
                                       {512.f, "button-Scores", "Scores"},
                                       {732.f, "button-Menu", "Menu"}}) {
        Sprite(c, name, x, 120, 192, 72);
        Label(c, cap, x, 124, 34);
    }
    return c;
}

// Unlike Sprite, takes the top-left corner in canvas pixels with y down, and moves it to the
// centre that Draw is given. The title at (192, 28), sized 640 x 188, is centred on (512, 122).
void Gui(Canvas& c, const std::string& name, float x, float y, float w, float h) {
    const Canvas p = FromTexture(*content::Picture(name));
    c.Draw(p, x + w / 2, y + h / 2, 0, w / static_cast<float>(p.Width()));
}

Canvas MockMenu() {
    Canvas c(1024, 768);
    Gui(c, "menu-background", 0, 0, 1024, 768);
    Gui(c, "title", 192, 28, 640, 188);
    const char* names[] = {"button-play", "button-scores-pressed", "button-options", "button-info"};
    for (int i = 0; i < 4; ++i)
        Gui(c, names[i], 352, 232.f + 104.f * static_cast<float>(i), 320, 88);
    return c;
}

Canvas Sheet(const std::vector<std::string>& names) {
    constexpr int kCell = 200, kColumns = 10;
    const int rows = static_cast<int>((names.size() + kColumns - 1) / kColumns);
    Canvas sheet(kCell * kColumns, kCell * rows);
    Rect(sheet, 0, 0, static_cast<float>(sheet.Width()), static_cast<float>(sheet.Height()),
         pal::kNight);
    const eng::FontRef font = eng::Font::Default();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int column = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
        const float cx = static_cast<float>(column * kCell) + kCell / 2.f;
        const float cy = static_cast<float>(row * kCell) + kCell / 2.f - 10;
        const Canvas p = FromTexture(*content::Picture(names[i]));
        if (p.Width() == 0) continue;
        const float fit = std::min(1.f, static_cast<float>(kCell - 16) /
                                            static_cast<float>(std::max(p.Width(), p.Height())));
        sheet.Draw(p, cx, cy, 0, fit);
        const Canvas label = content::paint::Text(font.get(), names[i], 13, pal::kCream);
        sheet.Draw(label, cx, cy + kCell / 2.f - 4, 0,
                   std::min(1.f, (kCell - 8.f) / static_cast<float>(std::max(1, label.Width()))));
    }
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    const std::vector<std::string> names = content::PictureNames();
    (void)eng::Font::Default();
    // The default font is requested before the clock starts, so any setup that request does is
    // left out of the painting time.
    const auto start = std::chrono::steady_clock::now();
    std::size_t bytes = 0;
    for (const std::string& n : names) bytes += content::PaintPicture(n).rgba.size();
    const auto painted = std::chrono::steady_clock::now();
    std::printf("painted %zu pictures (%.1f MB of pixels) in %.1f ms\n", names.size(),
                static_cast<double>(bytes) / 1e6,
                std::chrono::duration<double, std::milli>(painted - start).count());
    // Paints everything a second time to time each picture alone, so these figures need not add up
    // to the total above.
    for (const std::string& n : names) {
        const auto t0 = std::chrono::steady_clock::now();
        const eng::Texture t = content::PaintPicture(n);
        const auto t1 = std::chrono::steady_clock::now();
        std::printf("  %-24s %4d x %-4d %6.2f ms\n", n.c_str(), t.width, t.height,
                    std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    bool ok = Save(Sheet(names), dir + "/art-sheet.png");
    // Save stands left of && so that it runs even after an earlier failure; with ok first, one
    // failed file would skip the rest.
    ok = Save(MockGame(), dir + "/mock-game.png") && ok;
    ok = Save(MockGameOver(), dir + "/mock-gameover.png") && ok;
    ok = Save(MockMenu(), dir + "/mock-menu.png") && ok;
    return ok ? 0 : 1;
}
