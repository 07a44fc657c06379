// What the GL renderer draws, worked out without GL: vertices of quads, strokes and text
// in world or GUI space, and the matrices that carry them to the screen. Kept apart so
// tests check it without a window and a WebGL backend can share it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/camera.h"
#include "platform/font.h"
#include "platform/lines.h"
#include "platform/math.h"
#include "platform/text.h"

namespace eng::gl {

// One vertex of the renderer's single vertex format. uv has v growing upwards, like
// material offsets; the renderer flips it for textures stored top row first.
struct Vertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};

// Clip space of a camera: projection times world-to-camera.
Mat4 ViewProjection(const Camera& camera);

// Pixels with the origin at the top-left, y down (the GUI's screen space), to clip space.
Mat4 ScreenPixelsToClip(int width, int height);

// Where a clip-space point lands in window pixels, origin at the bottom-left.
Vec2 ClipToWindow(const Mat4& clip, Vec3 world, int width, int height);

// True when the rectangle [x0,x1] x [y0,y1] in the local space of clip (its z 0) lies wholly
// beyond one edge of the view, so drawing it would colour no pixel. A corner at or behind
// the eye answers false: such a rectangle is left to the GL's own clipping.
bool OutsideView(const Mat4& clip, float x0, float y0, float x1, float y1);

// Appends two triangles for the rectangle [x0,x1] x [y0,y1] in the local space of m, with
// texture coordinates [u0,u1] x [v0,v1] (v0 at y0).
void AppendRect(std::vector<Vertex>& out, const Mat4& m, float x0, float y0, float x1, float y1,
                float u0, float v0, float u1, float v1, Color c, float z = 0);

// Appends the triangles of a stroke through points (already in world space), width
// wide, across the x-y plane. Continuous lines mitre their corners when welded (and
// close the loop when the last point meets the first); discrete lines draw pairs of
// points as separate segments. u runs along the stroke: one texture repeat every
// textureScale world units (stretched once over the whole stroke when it is 0 or less),
// shifted by uOffset; v runs across it from 0 to 1.
void AppendStroke(std::vector<Vertex>& out, const std::vector<Vec3>& points, float width,
                  LineType type, LineJoins joins, float textureScale, float uOffset, Color c);

// Where a block of text sits relative to its anchor point: the offset of the first
// line's baseline start, in the same units as the width and line height given.
Vec2 TextOrigin(TextAnchor anchor, float width, float lineHeight, float ascent, int lines);

// A rectangle of drawable pixels, origin at the bottom-left (GL's viewport space).
struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelBox&) const = default;
};

// The largest 4:3 box inside a width x height drawable, centred: the game is shown in it
// at one scale, never stretched, and the backdrop fills the bars beside or above it.
// Drawables within a pixel of 4:3 are used whole.
PixelBox GameBox(int width, int height);

// A screen of gameWidth x gameHeight at one scale, as large as a width x height
// drawable holds it, centred: a recorded game shown on the screen at hand.
PixelBox ScaledBox(int width, int height, int gameWidth, int gameHeight);

}  // namespace eng::gl
