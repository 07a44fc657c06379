// A TrueType font: glyph outlines rasterized into coverage bitmaps, and text laid out
// and drawn into textures. The game's one type face is the bundled DejaVu Sans.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/material.h"
#include "platform/math.h"

namespace eng {

struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int offsetX = 0;  // from the pen position to the bitmap's left edge, pixels
    int offsetY = 0;  // from the baseline to the bitmap's top edge, pixels (down is positive)
    float advance = 0;
    std::vector<std::uint8_t> coverage;  // width * height, top row first
};

class Font {
  public:
    // Null (with a message on the log console) when the file cannot be read or parsed.
    static std::shared_ptr<Font> Load(const std::string& path);
    // The game's face, found in the asset folders; null when it is missing.
    static std::shared_ptr<Font> Default();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Scale for a given pixel height of the em box (ascent to descent).
    float ScaleForPixelHeight(float pixels) const;
    float Ascent(float pixels) const;
    float Descent(float pixels) const;  // negative
    GlyphBitmap Rasterize(char32_t codepoint, float pixels) const;
    float Kerning(char32_t a, char32_t b, float pixels) const;
    // Width of a line of UTF-8 text.
    float MeasureText(std::string_view utf8, float pixels) const;
    // Draws UTF-8 text into an RGBA texture with its baseline at y (pixels, down), the
    // pen starting at x, blending the colour over what is there.
    void DrawText(Texture& target, std::string_view utf8, float x, float baseline, float pixels,
                  Color color) const;

  private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
using FontRef = std::shared_ptr<Font>;

// Decodes one UTF-8 code point at text[i], advancing i; invalid bytes give U+FFFD.
char32_t NextCodepoint(std::string_view text, std::size_t& i);

}  // namespace eng
