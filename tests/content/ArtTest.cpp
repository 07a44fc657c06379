// The generated pictures: every name the scenes ask for has pixels of the right shape,
// tiles show their letters, shapes are transparent outside their outlines, and painting
// is deterministic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/game/GameArt.h"
#include "content/kit/Art.h"
#include "content/kit/ArtPainter.h"
#include "platform/font.h"
#include "platform/log.h"

namespace {

struct Rgba {
    std::uint8_t r, g, b, a;
};

Rgba PixelAt(const eng::Texture& t, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) +
                           static_cast<std::size_t>(x)) *
                          4;
    return {t.rgba[i], t.rgba[i + 1], t.rgba[i + 2], t.rgba[i + 3]};
}

// Dark, opaque pixels: the ink of a letter on a light tile face.
int InkPixels(const eng::Texture& t, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgba p = PixelAt(t, x, y);
            if (p.a > 200 && p.r + p.g + p.b < 3 * 110) ++n;
        }
    return n;
}

// The size each picture is shown at in the scenes (world or GUI units).
struct Shown {
    const char* name;
    float width, height;
    bool roundedCorners;  // transparent at its four corners
    float texelsPerUnit;  // at least this sharp; 0 for a picture repeated or stretched flat
};
const Shown kShown[] = {
    {"dealt-@", 64, 64, true, 2},
    {"dealt-A", 64, 64, true, 2},
    {"dealt-Z", 64, 64, true, 2},
    {"locked-@", 64, 64, true, 2},
    {"locked-M", 64, 64, true, 2},
    {"bonus-X2", 64, 64, true, 2},
    {"bonus-X3", 64, 64, true, 2},
    {"bonus-X4", 64, 64, true, 2},
    {"bonus-P1000", 64, 64, true, 2},
    {"bonus-P10000", 64, 64, true, 2},
    {"label-MultiplierX2", 128, 48, true, 2},
    {"label-MultiplierX3", 128, 48, true, 2},
    {"label-MultiplierX4", 128, 48, true, 2},
    {"label-Multiplier1000", 128, 48, true, 2},
    {"label-Multiplier10000", 128, 48, true, 2},
    {"panel", 224, 88, true, 2},
    {"button-ok", 112, 64, true, 2},
    {"spark", 40, 40, true, 2},
    {"button-Replay", 192, 72, true, 2},
    {"button-Scores", 192, 72, true, 2},
    {"button-Menu", 192, 72, true, 2},
    {"button-pause", 56, 56, true, 2},
    {"button-resume", 56, 56, true, 2},
    {"scroll-track", 12, 632, true, 2},
    {"scroll-thumb", 12, 225, true, 2},
    {"overlay", 4, 4, false, 0},
    {"heartbreak", 96, 96, true, 2},
    {"explosion", 512, 512, true, 0.5f},
    {"gameover", 560, 160, true, 1},
    {"lives-heart", 40, 36, true, 2},
    {"highlight-stripes", 64, 64, false, 0},
    {"menu-background", 1024, 768, false, 0.5f},
    {"title", 640, 200, true, 1.5f},
    {"button-play", 320, 88, true, 1.5f},
    {"button-play-pressed", 320, 88, true, 1.5f},
    {"button-scores", 320, 88, true, 1.5f},
    {"button-scores-pressed", 320, 88, true, 1.5f},
    {"button-options", 320, 88, true, 1.5f},
    {"button-options-pressed", 320, 88, true, 1.5f},
    {"button-info", 320, 88, true, 1.5f},
    {"button-info-pressed", 320, 88, true, 1.5f},
    {"button-menu", 320, 88, true, 1.5f},
    {"button-menu-pressed", 320, 88, true, 1.5f},
};

class ArtTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(eng::Font::Default(), nullptr) << "the bundled font"; }
};

TEST_F(ArtTest, EveryPictureTheScenesUseHasPixelsInItsShownShape) {
    for (const Shown& s : kShown) {
        SCOPED_TRACE(s.name);
        const eng::TextureRef t = content::Picture(s.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->name, s.name);
        ASSERT_GT(t->width, 0);
        ASSERT_GT(t->height, 0);
        ASSERT_EQ(t->rgba.size(), static_cast<std::size_t>(t->width * t->height * 4));
        EXPECT_GT(t->version, 0u) << "a renderer must see it as fresh pixels";
        // Stretched to its shown size without distortion: the same shape within a pixel.
        EXPECT_NEAR(static_cast<float>(t->height),
                    static_cast<float>(t->width) * s.height / s.width, 1.0f);
        EXPECT_GE(static_cast<float>(t->width), s.width * s.texelsPerUnit - 0.5f);
        // Something is drawn: at least a tenth of the picture is visible.
        int visible = 0;
        for (std::size_t i = 3; i < t->rgba.size(); i += 4) visible += t->rgba[i] > 0;
        EXPECT_GE(visible * 10, t->width * t->height);
    }
}

TEST_F(ArtTest, ThePictureTableCoversTheScenesNamesAndEveryTileFace) {
    const std::vector<std::string> names = content::PictureNames();
    const std::set<std::string> known(names.begin(), names.end());
    EXPECT_EQ(known.size(), names.size()) << "no name listed twice";
    for (const Shown& s : kShown) EXPECT_TRUE(known.count(s.name)) << s.name;
    for (const char* look : {"dealt-", "locked-"}) {
        EXPECT_TRUE(known.count(std::string(look) + "@"));
        for (char ch = 'A'; ch <= 'Z'; ++ch) EXPECT_TRUE(known.count(std::string(look) + ch));
    }
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(content::Picture(n)->rgba.empty());
    }
}

TEST_F(ArtTest, TileCollectionsHoldTheFacesAtTileSizeAnchoredLowerLeft) {
    struct Look {
        eng::SpriteCollectionRef tiles;
        const char* prefix;
    };
    for (const Look& look :
         {Look{content::DealtTiles(), "dealt-"}, Look{content::LockedTiles(), "locked-"}}) {
        ASSERT_EQ(look.tiles->faces.size(), 27u);
        EXPECT_EQ(look.tiles->faces[0].name, "@");
        for (const eng::SpriteFace& f : look.tiles->faces) {
            SCOPED_TRACE(f.name);
            EXPECT_EQ(f.texture, content::Picture(look.prefix + f.name)) << "shared, not repainted";
            EXPECT_EQ(f.size.x, 64);
            EXPECT_EQ(f.size.y, 64);
            EXPECT_EQ(f.pivot.x, 0);
            EXPECT_EQ(f.pivot.y, 0);
        }
    }
}

TEST_F(ArtTest, EachTileShowsItsOwnLetterAndTheBlankFaceShowsNone) {
    for (const char* look : {"dealt-", "locked-"}) {
        SCOPED_TRACE(look);
        const eng::TextureRef blank = content::Picture(std::string(look) + "@");
        const int w = blank->width;
        // The letter's area: the face's middle, clear of the value in the corner.
        const int x0 = w * 12 / 64, x1 = w * 46 / 64, y0 = w * 10 / 64, y1 = w * 46 / 64;
        EXPECT_EQ(InkPixels(*blank, x0, y0, x1, y1), 0);
        std::set<std::vector<std::uint8_t>> faces{blank->rgba};
        for (char ch = 'A'; ch <= 'Z'; ++ch) {
            SCOPED_TRACE(std::string(1, ch));
            const eng::TextureRef t = content::Picture(std::string(look) + ch);
            EXPECT_GT(InkPixels(*t, x0, y0, x1, y1), w * w / 100) << "the glyph is drawn";
            EXPECT_TRUE(faces.insert(t->rgba).second) << "differs from every other face";
        }
    }
    // The two looks differ: a locked tile reads apart from a dealt one.
    EXPECT_NE(content::Picture("dealt-A")->rgba, content::Picture("locked-A")->rgba);
}

TEST_F(ArtTest, ShapesAreTransparentOutsideTheirRoundedOutlines) {
    for (const Shown& s : kShown) {
        SCOPED_TRACE(s.name);
        const eng::TextureRef t = content::Picture(s.name);
        const int w = t->width, h = t->height;
        if (s.roundedCorners) {
            for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
                EXPECT_EQ(PixelAt(*t, x, y).a, 0) << "corner " << x << "," << y;
        } else {
            // Backdrops and the stripe fill their whole picture; the pause's veil is
            // see-through alike everywhere, so the board shows dimmed under it.
            const int alpha = std::string_view(s.name) == "overlay" ? 184 : 255;
            for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
                EXPECT_EQ(PixelAt(*t, x, y).a, alpha) << "corner " << x << "," << y;
        }
    }
    // A tile is opaque across its face, so tints read on it, and soft only at its edge.
    const eng::TextureRef tile = content::Picture("dealt-E");
    EXPECT_EQ(PixelAt(*tile, tile->width / 2, tile->height / 8).a, 255);
    // The burst fades out before any edge of its picture.
    const eng::TextureRef burst = content::Picture("explosion");
    for (int i = 0; i < burst->width; ++i) {
        EXPECT_EQ(PixelAt(*burst, i, 0).a, 0);
        EXPECT_EQ(PixelAt(*burst, 0, i).a, 0);
        EXPECT_EQ(PixelAt(*burst, i, burst->height - 1).a, 0);
        EXPECT_EQ(PixelAt(*burst, burst->width - 1, i).a, 0);
    }
}

TEST_F(ArtTest, HighlightStripesRepeatSeamlesslyAlongTheStroke) {
    const eng::TextureRef t = content::Picture("highlight-stripes");
    ASSERT_EQ(t->width % 2, 0);
    // The stripe's period divides the picture, so its right edge runs on into its left.
    const int half = t->width / 2;
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < half; ++x) {
            const Rgba a = PixelAt(*t, x, y), b = PixelAt(*t, x + half, y);
            ASSERT_EQ(a.r, b.r) << x << "," << y;
            ASSERT_EQ(a.g, b.g) << x << "," << y;
            ASSERT_EQ(a.b, b.b) << x << "," << y;
        }
    // Two colours alternate: the pattern is visible when it scrolls.
    std::set<std::uint32_t> colours;
    for (int x = 0; x < t->width; ++x) {
        const Rgba p = PixelAt(*t, x, t->height / 2);
        colours.insert(static_cast<std::uint32_t>(p.r) << 16 |
                       static_cast<std::uint32_t>(p.g) << 8 | p.b);
    }
    EXPECT_GE(colours.size(), 2u);
}

TEST_F(ArtTest, PaintingIsDeterministicAndMatchesTheCache) {
    for (const std::string& n : content::PictureNames()) {
        SCOPED_TRACE(n);
        const eng::Texture first = content::PaintPicture(n);
        const eng::Texture second = content::PaintPicture(n);
        EXPECT_EQ(first.width, second.width);
        EXPECT_EQ(first.height, second.height);
        EXPECT_TRUE(first.rgba == second.rgba);
        EXPECT_TRUE(first.rgba == content::Picture(n)->rgba);
    }
}

// WCAG's contrast ratio between the caption's ink and the square behind it: the ink is
// the inner pixel farthest in lightness from the square's typical (median) pixel.
TEST_F(ArtTest, TheTenThousandSquaresCaptionIsReadable) {
    for (const char* name : {"bonus-P10000", "label-Multiplier10000"}) {
        const eng::Texture t = content::PaintPicture(name);
        if (t.rgba.empty()) continue;  // a label painted under another name
        auto lum = [](std::uint8_t c8) {
            const double c = c8 / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        std::vector<double> inner;
        for (int y = t.height / 4; y < t.height * 3 / 4; ++y)
            for (int x = t.width / 4; x < t.width * 3 / 4; ++x) {
                const std::uint8_t* p =
                    &t.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) +
                             static_cast<std::size_t>(x)) *
                            4];
                if (p[3] < 250) continue;
                inner.push_back(0.2126 * lum(p[0]) + 0.7152 * lum(p[1]) + 0.0722 * lum(p[2]));
            }
        ASSERT_FALSE(inner.empty()) << name;
        std::vector<double> sorted = inner;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        double ink = median;
        for (double l : inner)
            if (std::abs(l - median) > std::abs(ink - median)) ink = l;
        const double ratio = (std::max(ink, median) + 0.05) / (std::min(ink, median) + 0.05);
        EXPECT_GE(ratio, 4.5) << name;
    }
}

TEST_F(ArtTest, AnUnknownNameGivesAnEmptyPictureAndOneWarning) {
    std::vector<std::string> warnings;
    eng::LogConsole::SetSink([&](eng::LogLevel level, std::string_view message) {
        if (level == eng::LogLevel::Warning) warnings.emplace_back(message);
    });
    for (const char* name : {"no-such-picture", "dealt-", "dealt-a", "dealt-AB", "bonus-X5",
                             "button-play-pressed-pressed", "button-playx"}) {
        SCOPED_TRACE(name);
        warnings.clear();
        const eng::TextureRef t = content::Picture(name);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->rgba.empty());
        EXPECT_EQ(t->width, 0);
        EXPECT_EQ(content::Picture(name), t) << "cached like any other";
        ASSERT_EQ(warnings.size(), 1u) << "warned once, not on every use";
        EXPECT_NE(warnings[0].find(name), std::string::npos);
        EXPECT_TRUE(content::PaintPicture(name).rgba.empty());
    }
    eng::LogConsole::SetSink({});
}

TEST(ArtPainterTest, EdgesAreAntiAliasedAndColoursSurviveTransparency) {
    namespace paint = content::paint;
    paint::Canvas c(32, 32);
    c.Fill(
        c.All(), [](float x, float y) { return paint::CircleSdf(x, y, 16, 16, 10); },
        paint::Color{1, 0, 0, 1});
    eng::Texture t;
    c.WriteTo(t);
    EXPECT_EQ(t.version, 1u);
    const Rgba centre = PixelAt(t, 16, 16);
    EXPECT_EQ(centre.a, 255);
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.g, 0);
    EXPECT_EQ(PixelAt(t, 0, 0).a, 0);
    // Partly covered pixels along the rim keep the full colour with partial alpha.
    int partial = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const Rgba p = PixelAt(t, x, y);
            if (p.a > 0 && p.a < 255) {
                ++partial;
                EXPECT_EQ(p.r, 255) << x << "," << y;
            }
        }
    EXPECT_GT(partial, 8);
    // Just outside the rim the invisible pixels carry the shape's colour, so filtering
    // does not darken the edge; far away they stay empty.
    const Rgba outside = PixelAt(t, 5, 16);
    EXPECT_EQ(outside.a, 0);
    EXPECT_EQ(outside.r, 255);
    EXPECT_EQ(PixelAt(t, 2, 16).r, 0);
}

TEST(ArtPainterTest, DistanceFunctionsAreNegativeInsideAndPositiveOutside) {
    namespace paint = content::paint;
    struct Case {
        const char* what;
        float inside, outside;
    };
    const Case cases[] = {
        {"round rect", paint::RoundRectSdf(10, 10, 10, 10, 8, 4, 2),
         paint::RoundRectSdf(10, 16, 10, 10, 8, 4, 2)},
        {"round rect corner", paint::RoundRectSdf(3, 7, 10, 10, 8, 4, 2),
         paint::RoundRectSdf(2.2f, 6.2f, 10, 10, 8, 4, 2)},
        {"circle", paint::CircleSdf(1, 1, 0, 0, 2), paint::CircleSdf(3, 0, 0, 0, 2)},
        {"segment", paint::SegmentSdf(5, 0.5f, 0, 0, 10, 0, 1),
         paint::SegmentSdf(12, 0, 0, 0, 10, 0, 1)},
        {"heart", paint::HeartSdf(50, 60, 50, 90, 80), paint::HeartSdf(50, 14, 50, 90, 80)},
        {"star tip", paint::StarSdf(0, -9, 0, 0, 5, 4, 10), paint::StarSdf(0, -11, 0, 0, 5, 4, 10)},
        {"star notch", paint::StarSdf(0, 3, 0, 0, 5, 4, 10), paint::StarSdf(0, 8, 0, 0, 5, 4, 10)},
    };
    for (const Case& c : cases) {
        EXPECT_LT(c.inside, 0) << c.what;
        EXPECT_GT(c.outside, 0) << c.what;
    }
    EXPECT_NEAR(paint::CircleSdf(5, 0, 0, 0, 2), 3, 1e-5);
}

}  // namespace
