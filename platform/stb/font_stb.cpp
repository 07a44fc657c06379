// The font kind on stb_truetype (Debian's libstb).
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

#include "platform/files.h"
#include "platform/font.h"
#include "platform/log.h"

namespace eng {

// Turns a TrueType file and UTF-8 text into measured widths and blended pixels, with stb_truetype
// doing the outline work. Load fills an Impl once, and the const methods then only read it. The
// parsed info points into the data bytes, so those must stay in place and unchanged as long as the
// font lives. MeasureText and DrawText walk a string alike: NextCodepoint decodes, Kerning adjusts
// the pen for each pair, and the glyph's advance moves it on.
struct Font::Impl {
    std::vector<std::uint8_t> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
};

// Needs i < s.size(). It moves i forward by at least one byte even on broken input, which is what
// ends the callers' loops.
char32_t NextCodepoint(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    int extra = c < 0x80           ? 0
                : (c >> 5) == 0x6  ? 1
                : (c >> 4) == 0xE  ? 2
                : (c >> 3) == 0x1E ? 3
                                   : -1;
    // A sequence cut off by the end of the text counts as broken: a lead byte wanting 2 more at i
    // = 0 of a 2-byte string gives 0 + 2 >= 2. The added 1 lets a plain ASCII last byte through.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload bits. E2 82 AC starts as 0x2, becomes 0x82, then
    // 0x20AC, the euro sign.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char cc = byte(i + static_cast<std::size_t>(k));
        // Only the lead byte is skipped, so C3 41 yields U+FFFD and then 'A' instead of swallowing
        // the letter.
        if ((cc >> 6) != 0x2) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
    std::string error;
    auto bytes = Files::ReadAll(path, &error);
    if (!bytes) {
        LogConsole::Error("cannot read font " + path + ": " + error);
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    font->impl_ = std::make_unique<Impl>();
    // The bytes reach their final home before stbtt_InitFont, which keeps a pointer to them.
    font->impl_->data = std::move(*bytes);
    const int offset = stbtt_GetFontOffsetForIndex(font->impl_->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->impl_->info, font->impl_->data.data(), offset)) {
        LogConsole::Error("not a TrueType font: " + path);
        return nullptr;
    }
    stbtt_GetFontVMetrics(&font->impl_->info, &font->impl_->ascent, &font->impl_->descent,
                          &font->impl_->lineGap);
    return font;
}

std::shared_ptr<Font> Font::Default() {
    // Loaded on the first call only; a failure is kept too, so later calls return null without
    // trying or logging again.
    static const std::shared_ptr<Font> font = [] {
        const std::string path = Files::FindAsset("fonts/DejaVuSans-Bold.ttf");
        if (path.empty()) {
            LogConsole::Error(
                "the game's font (fonts/DejaVuSans-Bold.ttf) is missing from the assets");
            return std::shared_ptr<Font>();
        }
        return Load(path);
    }();
    return font;
}

Font::~Font() = default;

// Font units to pixels, with ascent minus descent filling the height: 1900 and -500 at 24 pixels
// give 0.01.
float Font::ScaleForPixelHeight(float pixels) const {
    return stbtt_ScaleForPixelHeight(&impl_->info, pixels);
}

float Font::Ascent(float pixels) const {
    return static_cast<float>(impl_->ascent) * ScaleForPixelHeight(pixels);
}
float Font::Descent(float pixels) const {
    return static_cast<float>(impl_->descent) * ScaleForPixelHeight(pixels);
}

// Offsets run from the pen on the baseline with y down, so offsetY is negative for a glyph rising
// above it. A space has empty coverage but still an advance.
GlyphBitmap Font::Rasterize(char32_t cp, float pixels) const {
    GlyphBitmap g;
    const float scale = ScaleForPixelHeight(pixels);
    const int glyph = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp));
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, glyph, &advance, &lsb);
    g.advance = static_cast<float>(advance) * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&impl_->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    g.width = std::max(0, x1 - x0);
    g.height = std::max(0, y1 - y0);
    g.offsetX = x0;
    g.offsetY = y0;
    g.coverage.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height), 0);
    if (g.width > 0 && g.height > 0)
        stbtt_MakeGlyphBitmap(&impl_->info, g.coverage.data(), g.width, g.height, g.width, scale,
                              scale, glyph);
    return g;
}

float Font::Kerning(char32_t a, char32_t b, float pixels) const {
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a),
                                                            static_cast<int>(b))) *
           ScaleForPixelHeight(pixels);
}

float Font::MeasureText(std::string_view text, float pixels) const {
    const float scale = ScaleForPixelHeight(pixels);
    float w = 0;
    char32_t prev = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = NextCodepoint(text, i);
        int advance = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(cp), &advance, &lsb);
        if (prev) w += Kerning(prev, cp, pixels);
        w += static_cast<float>(advance) * scale;
        prev = cp;
    }
    return w;
}

void Font::DrawText(Texture& target, std::string_view text, float x, float baseline, float pixels,
                    Color color) const {
    if (target.rgba.size() <
        static_cast<std::size_t>(target.width) * static_cast<std::size_t>(target.height) * 4)
        return;
    float pen = x;
    char32_t prev = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = NextCodepoint(text, i);
        if (prev) pen += Kerning(prev, cp, pixels);
        const GlyphBitmap g = Rasterize(cp, pixels);
        const int ox = static_cast<int>(std::lround(pen)) + g.offsetX;
        const int oy = static_cast<int>(std::lround(baseline)) + g.offsetY;
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx) {
                const int tx = ox + gx, ty = oy + gy;
                if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) continue;
                const std::size_t at =
                    static_cast<std::size_t>(gy) * static_cast<std::size_t>(g.width) +
                    static_cast<std::size_t>(gx);
                const float a = color.a * static_cast<float>(g.coverage[at]) / 255.0f;
                if (a <= 0) continue;
                std::uint8_t* p = &target.rgba[(static_cast<std::size_t>(ty) *
                                                    static_cast<std::size_t>(target.width) +
                                                static_cast<std::size_t>(tx)) *
                                               4];
                const float src[3] = {color.r * 255, color.g * 255, color.b * 255};
                const float da = static_cast<float>(p[3]) / 255.0f;
                const float outA = a + da * (1 - a);
                for (int k = 0; k < 3; ++k) {
                    const float blended =
                        outA > 0 ? (src[k] * a + static_cast<float>(p[k]) * da * (1 - a)) / outA
                                 : 0;
                    p[k] = static_cast<std::uint8_t>(std::clamp(blended, 0.0f, 255.0f));
                }
                p[3] = static_cast<std::uint8_t>(std::clamp(outA * 255, 0.0f, 255.0f));
            }
        pen += g.advance;
        prev = cp;
    }
    ++target.version;
}

}  // namespace eng
