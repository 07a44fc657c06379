// Draws the engine's scene and GUI pass with OpenGL ES 3.0. It needs nothing but a
// current GL ES 3 (or WebGL 2) context, so a browser backend can reuse it as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/font.h"
#include "platform/gl/Geometry.h"
#include "platform/gui.h"
#include "platform/material.h"
#include "platform/renderer.h"

namespace eng {
class Engine;
class Camera;
class TextLabel;
}  // namespace eng

namespace eng::gl {

class GlRenderer {
  public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders and makes the buffers; false with the reason when the context
    // cannot. Call with the context current.
    bool Init(std::string* error);

    // Draws every enabled camera's view (by depth), then the GUI pass, into a
    // width x height drawable.
    void Render(const Engine& engine, int width, int height);
    // The same into a box of a larger drawable, whose rest is cleared to the backdrop
    // colour: the game's 4:3 picture on a screen of another shape.
    void Render(const Engine& engine, const PixelBox& box, int drawableWidth, int drawableHeight);
    // A game screen of another size than the box, drawn scaled into it: a recorded
    // game shown on the screen at hand.
    void Render(const Engine& engine, const PixelBox& box, int gameWidth, int gameHeight,
                int drawableWidth, int drawableHeight);
    // Everything a frame's drawing does but the drawing itself (its pictures uploaded, its
    // text's glyphs made, in the order drawing would): for a frame that is not shown.
    void RenderUnseen(const Engine& engine, const PixelBox& box, int gameWidth, int gameHeight,
                      int drawableWidth, int drawableHeight);
    void SetBackdrop(Color color) { backdrop_ = color; }
    // Puts these pixels on the card with the next frame, and has the driver ready its
    // way of drawing them, before any scene draws them: a screen's pictures made ready
    // while the one before it still shows. Nothing of it is seen.
    void Prepare(const TextureRef& texture, bool repeated);

    // The drawable's pixels as RGBA, top row first.
    void ReadPixels(int width, int height, std::vector<std::uint8_t>& rgba) const;

    std::size_t drawCalls() const { return drawCalls_; }
    // Bytes of picture and glyph textures now held by GL.
    std::size_t textureBytes() const;

  private:
    struct TextureEntry {
        std::weak_ptr<Texture> owner;
        unsigned id = 0;
        std::uint32_t version = 0;
        std::size_t bytes = 0;
        bool onDemand = false;  // its picture can fill its pixels again
        std::uint64_t lastDrawn = 0;
    };
    struct Glyph {
        int x = 0, y = 0;  // texels in the atlas
        int width = 0, height = 0, offsetX = 0, offsetY = 0;
        float advance = 0;
    };
    // The glyphs of one line height. It starts small and doubles when full, keeping
    // its coverage so the larger texture can be filled again.
    struct Atlas {
        int pixels = 0;
        const Font* font = nullptr;
        unsigned id = 0;
        int width = 0, height = 0;
        std::vector<std::uint8_t> coverage;
        int penX = 1, penY = 1, rowHeight = 0;
        bool full = false;
        float ascent = 0, descent = 0;
        std::unordered_map<char32_t, Glyph> glyphs;
    };
    bool GrowAtlas(Atlas& atlas);
    void UploadAtlas(Atlas& atlas);
    // Coverage (one byte a texel, `width` a row) into the atlas's texture at (x, y); whole
    // makes the texture anew at the atlas's size.
    void UploadCoverage(const Atlas& atlas, int x, int y, int width, int height,
                        const std::uint8_t* coverage, bool whole);
    struct Batch {
        unsigned texture;
        unsigned sampler;
        std::size_t first;
        std::size_t count;
    };
    struct Item {
        float depth;
        int order;
        std::size_t sequence;
        const Renderer* renderer;
    };
    enum class Wrap { Clamp, Repeat };

    // The GL texture for these pixels (uploaded on first use and when their version
    // changes), or the plain white one when there are none.
    unsigned TextureFor(const TextureRef& texture);
    bool HasPixels(const TextureRef& texture) const;
    bool Uploaded(const TextureRef& texture) const;
    Atlas& AtlasFor(float pixels, bool bold);
    const Glyph* GlyphFor(Atlas& atlas, char32_t codepoint);
    float MeasureLine(Atlas& atlas, std::string_view line, float scale);

    void Use(unsigned texture, Wrap wrap);
    void Flush(const Mat4& clip);
    void DrawPrepared();

    void DrawFrame(const Engine& engine, int width, int height);
    void DrawCamera(const Engine& engine, const Camera& camera, int width, int height);
    void EmitRenderer(const Renderer& r, const Camera& camera, int height);
    // Text in a local space with y up (scene) or y down (GUI), starting its block at the
    // given anchor point.
    void EmitText(const Mat4& m, std::string_view text, float lineHeight, float pixelHeight,
                  TextAnchor anchor, Vec2 at, bool yDown, bool bold, Color color);
    // The widget kit's canvases, over the cameras' views and under the GUI pass.
    void DrawCanvases(const Engine& engine, int width, int height);
    void DrawGui(int width, int height);
    void EmitNineSlice(const Mat4& m, const Rect& r, float corner, Color c);

    unsigned program_ = 0;
    int matrixLocation_ = -1;
    unsigned vao_ = 0, vbo_ = 0;
    std::size_t vboBytes_ = 0;
    unsigned samplerClamp_ = 0, samplerRepeat_ = 0;
    unsigned white_ = 0;
    TextureRef roundedBox_;
    FontRef font_;
    FontRef boldFont_;
    bool fontWarned_ = false;

    std::unordered_map<const Texture*, TextureEntry> textures_;
    std::vector<std::unique_ptr<Atlas>> atlases_;
    std::vector<std::pair<std::weak_ptr<Texture>, bool>> prepared_;  // and repeated
    std::vector<Vertex> vertices_;
    std::vector<Vec3> strokePoints_;
    std::vector<Batch> batches_;
    std::vector<Item> items_;
    std::vector<const Camera*> cameras_;
    std::vector<Item> widgets_;
    std::vector<std::size_t> guiOrder_;
    std::vector<std::uint8_t> scratch_;
    std::size_t drawCalls_ = 0;
    bool atlasGrew_ = false;
    bool unseen_ = false;
    std::uint64_t frames_ = 0;
    Color backdrop_{0, 0, 0, 1};
    Mat4 viewClip_;  // the camera being drawn: world to clip space
};

}  // namespace eng::gl
