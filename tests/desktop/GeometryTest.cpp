// The renderer's geometry without a window: where cameras put world points, how strokes
// are built, where text blocks start.
#include "platform/gl/Geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

using eng::Vec2;
using eng::Vec3;
using eng::gl::Vertex;

// Each test gets a fresh engine on a headless backend whose screen starts at 1024 x 768. Cameras
// are made as components of an engine object, and a test can change the screen size through the
// backend before it asks for a matrix.
class CameraCorners : public ::testing::Test {
  protected:
    eng::Camera* MakeCamera(Vec3 at) {
        eng::GameObject* o = engine.Create("Main Camera", nullptr);
        o->transform().localPosition = at;
        return o->AddComponent<eng::Camera>();
    }
    // The backend stands before the engine because the engine is built on it. Members are
    // destroyed in reverse order, so the backend also outlives the engine.
    eng::headless::HeadlessBackend backend{1024, 768};
    eng::Engine engine{backend};
};

// The game's camera: the 1024 x 768 reference space, whatever the window's shape.
TEST_F(CameraCorners, OrthographicReferenceSpaceFillsTheWindow) {
    eng::Camera* cam = MakeCamera({512, 384, 0});
    cam->orthographicSize = 384;
    // With a half height of 384 the override gives a half width of 384 * 4 / 3 = 512. Around the
    // centre (512, 384) the view then spans exactly 0..1024 by 0..768, even when the window is 768
    // x 1024.
    cam->aspectOverride = 1024.0f / 768.0f;
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{1024, 768}, Case{768, 1024}, Case{1920, 1080}}) {
        backend.SetScreen(c.width, c.height);
        const eng::Mat4 clip = eng::gl::ViewProjection(*cam);
        const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
        struct Corner {
            Vec3 world;
            Vec2 window;
        };
        // The depths differ from 1 to 300 on purpose: in an orthographic view depth must not move
        // a point sideways. The expected window points count y upwards, so world (0, 0) belongs at
        // window (0, 0) and world y 768 at the full height.
        for (const Corner k : {Corner{{0, 0, 100}, {0, 0}}, Corner{{1024, 768, 100}, {w, h}},
                               Corner{{0, 768, 300}, {0, h}}, Corner{{1024, 0, 1}, {w, 0}},
                               Corner{{512, 384, 50}, {w / 2, h / 2}}}) {
            const Vec2 p = eng::gl::ClipToWindow(clip, k.world, c.width, c.height);
            EXPECT_NEAR(p.x, k.window.x, 0.01f) << c.width << "x" << c.height;
            EXPECT_NEAR(p.y, k.window.y, 0.01f) << c.width << "x" << c.height;
        }
    }
}

TEST_F(CameraCorners, NearerAndFartherThanTheClipPlanesFallOutsideTheDepthRange) {
    eng::Camera* cam = MakeCamera({512, 384, 0});
    // This camera keeps its default clip planes. It looks along positive z from z = 0, and what
    // lies between the planes comes out with a z between -1 and 1.
    const eng::Mat4 clip = eng::gl::ViewProjection(*cam);
    EXPECT_LT(clip.MultiplyPoint({512, 384, 0}).z, -1);    // behind the near plane
    EXPECT_GT(clip.MultiplyPoint({512, 384, 2000}).z, 1);  // beyond the far plane
    const float inside = clip.MultiplyPoint({512, 384, 200}).z;
    EXPECT_GT(inside, -1);
    EXPECT_LT(inside, 1);
}

TEST_F(CameraCorners, PerspectiveViewCornerLandsOnTheWindowCorner) {
    eng::Camera* cam = MakeCamera({10, 20, -50});
    cam->orthographic = false;
    cam->fieldOfView = 60;
    const float d = 200;
    // The field of view is the full vertical angle, so half of it, 30 degrees, gives the half
    // height: tan(30°) * 200 is about 115.5. The half width follows from the window's shape, about
    // 154. The point lies 200 in front of a camera at z = -50, hence at z = 150.
    const float halfH = std::tan(30 * eng::kDeg2Rad) * d;
    const float halfW = halfH * 1024.0f / 768.0f;
    const eng::Mat4 clip = eng::gl::ViewProjection(*cam);
    const Vec2 topRight = eng::gl::ClipToWindow(clip, {10 + halfW, 20 + halfH, -50 + d}, 1024, 768);
    EXPECT_NEAR(topRight.x, 1024, 0.05f);
    EXPECT_NEAR(topRight.y, 768, 0.05f);
    // The same as the engine's own conversion, which the board's hit tests use.
    const Vec3 s = cam->WorldToScreenPoint({10 - halfW / 2, 20, -50 + d});
    const Vec2 p = eng::gl::ClipToWindow(clip, {10 - halfW / 2, 20, -50 + d}, 1024, 768);
    EXPECT_NEAR(p.x, s.x, 0.05f);
    EXPECT_NEAR(p.y, s.y, 0.05f);
}

// Only a rectangle wholly beyond one edge is left out; one across an edge, or round a
// corner of the view, still draws.
TEST_F(CameraCorners, ARectangleIsOutsideTheViewOnlyWhenWhollyBeyondAnEdge) {
    eng::Camera* ortho = MakeCamera({512, 384, 0});
    ortho->orthographicSize = 384;
    ortho->aspectOverride = 1024.0f / 768.0f;
    eng::Camera* perspective = MakeCamera({512, 384, -500});
    perspective->orthographic = false;
    perspective->fieldOfView = 60;
    struct Case {
        const char* what;
        float x0, y0, x1, y1;
        bool outside;
    };
    // In the reference space at z 100 (the perspective camera sees a little more there).
    const Case cases[] = {
        {"inside", 100, 100, 200, 200, false},
        {"across the bottom edge", 100, -20, 200, 60, false},
        {"below the screen", 196, -116, 388, -44, true},
        {"left of it", -300, 100, -10, 200, true},
        {"right of it", 1200, 100, 1300, 200, true},
        {"above it", 100, 1000, 200, 1100, true},
        {"over a corner", -100, -100, 120, 120, false},
        {"larger than the view", -500, -500, 2000, 2000, false},
    };
    for (const Case& c : cases) {
        const eng::Mat4 m = eng::Mat4::Translate({0, 0, 100});
        EXPECT_EQ(eng::gl::OutsideView(eng::gl::ViewProjection(*ortho) * m, c.x0, c.y0, c.x1, c.y1),
                  c.outside)
            << c.what;
        EXPECT_EQ(
            eng::gl::OutsideView(eng::gl::ViewProjection(*perspective) * m, c.x0, c.y0, c.x1, c.y1),
            c.outside)
            << c.what << " (perspective)";
    }
    // Behind the perspective camera: left to the GL.
    EXPECT_FALSE(eng::gl::OutsideView(
        eng::gl::ViewProjection(*perspective) * eng::Mat4::Translate({0, 0, -900}), 2000, 2000,
        2100, 2100));
}

TEST(GuiSpace, PixelsWithYDownMapToClipSpace) {
    // GUI pixels start at the top left and count y downwards while clip space counts it upwards,
    // so the matrix must flip y: pixel (0, 0) goes to (-1, 1) and pixel (800, 600) to (1, -1).
    const eng::Mat4 m = eng::gl::ScreenPixelsToClip(800, 600);
    const Vec3 topLeft = m.MultiplyPoint({0, 0, 0});
    const Vec3 bottomRight = m.MultiplyPoint({800, 600, 0});
    EXPECT_NEAR(topLeft.x, -1, 1e-5f);
    EXPECT_NEAR(topLeft.y, 1, 1e-5f);
    EXPECT_NEAR(bottomRight.x, 1, 1e-5f);
    EXPECT_NEAR(bottomRight.y, -1, 1e-5f);
}

// Reduces a triangle list to its distinct corner points, so that a test can compare shapes without
// knowing the order of the vertices. Neighbouring triangles repeat their shared corners, hence the
// search for duplicates.
std::vector<Vec2> Corners(const std::vector<Vertex>& v) {
    std::vector<Vec2> out;
    for (const Vertex& p : v) {
        // Rounding to hundredths comes first, as the duplicate search and the tests' comparisons
        // are exact and would otherwise trip over float noise.
        const Vec2 q{std::round(p.x * 100) / 100, std::round(p.y * 100) / 100};
        if (std::find(out.begin(), out.end(), q) == out.end()) out.push_back(q);
    }
    // Sorted by x and then y, which is the order the expected lists must be written in.
    std::sort(out.begin(), out.end(),
              [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return out;
}

// The highlight frame: a closed, welded loop of five points.
TEST(Stroke, WeldedClosedFrameHasSharpMitredCornersAndNoNotch) {
    const std::vector<Vec3> pts = {
        {0, 100, 150}, {0, 0, 150}, {200, 0, 150}, {200, 100, 150}, {0, 100, 150}};
    std::vector<Vertex> v;
    eng::gl::AppendStroke(v, pts, 20, eng::LineType::Continuous, eng::LineJoins::Weld, 50, 0, {});
    // Five points make four segments, each a quad of two triangles with six vertices.
    ASSERT_EQ(v.size(), 4u * 6u);
    // Half the width is 10, so the corner at (0, 0) is mitred to (-10, -10) outside and (10, 10)
    // inside. The first and last points coincide at (0, 100), and that corner must be joined like
    // the others, giving (-10, 110) and (10, 90). Square ends there would leave points at y = 100.
    const std::vector<Vec2> expected = {{-10, -10}, {-10, 110}, {10, 10},   {10, 90},
                                        {190, 10},  {190, 90},  {210, -10}, {210, 110}};
    EXPECT_EQ(Corners(v), expected);
    for (const Vertex& p : v) EXPECT_EQ(p.z, 150);
}

TEST(Stroke, TextureRepeatsEveryTextureScaleUnitsAndScrollsWithTheOffset) {
    const std::vector<Vec3> pts = {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}};
    struct Case {
        float scale, offset, uEnd;
    };
    // The path is 100 + 50 = 150 long. At scale 50 u runs to 150 / 50 = 3, at scale 10 to 15, and
    // an offset of 0.25 moves both ends. Scale 0 cannot divide the length and stretches the
    // texture once over the whole stroke, so u ends at 1.
    for (const Case c : {Case{50, 0, 3}, Case{50, 0.25f, 3.25f}, Case{10, 0, 15}, Case{0, 0, 1}}) {
        std::vector<Vertex> v;
        eng::gl::AppendStroke(v, pts, 4, eng::LineType::Continuous, eng::LineJoins::Weld, c.scale,
                              c.offset, {});
        float lo = 1e9f, hi = -1e9f;
        for (const Vertex& p : v) {
            lo = std::min(lo, p.u);
            hi = std::max(hi, p.u);
            // Across the stroke the texture is used once, with one edge at 0 and the other at 1.
            EXPECT_TRUE(p.v == 0 || p.v == 1);
        }
        EXPECT_FLOAT_EQ(lo, c.offset) << "scale " << c.scale;
        EXPECT_FLOAT_EQ(hi, c.uEnd) << "scale " << c.scale;
    }
}

TEST(Stroke, DiscreteLinesDrawSeparateSegmentsAndSkipAnOddLastPoint) {
    const std::vector<Vec3> pts = {
        {0, 0, 200}, {0, 64, 200}, {64, 0, 200}, {64, 64, 200}, {128, 0, 200}};
    std::vector<Vertex> v;
    eng::gl::AppendStroke(v, pts, 2, eng::LineType::Discrete, eng::LineJoins::None, 0, 0, {});
    // Points are taken in pairs: the first two and the next two give two quads of six vertices,
    // and the fifth has no partner.
    ASSERT_EQ(v.size(), 12u);
    // The second segment stands at x = 64 and is 2 wide, so 65 is the furthest edge. Anything
    // beyond it would come from the unpaired point at x = 128.
    for (const Vertex& p : v) EXPECT_LE(p.x, 65);
    const std::vector<Vec2> expected = {{-1, 0}, {-1, 64}, {1, 0},  {1, 64},
                                        {63, 0}, {63, 64}, {65, 0}, {65, 64}};
    EXPECT_EQ(Corners(v), expected);
}

TEST(Stroke, NothingToDrawForTooFewPointsOrNoWidth) {
    // Both calls append to the same list, so a single vertex from either one fails the check.
    std::vector<Vertex> v;
    eng::gl::AppendStroke(v, {{0, 0, 0}}, 5, eng::LineType::Continuous, eng::LineJoins::Weld, 0, 0,
                          {});
    eng::gl::AppendStroke(v, {{0, 0, 0}, {5, 0, 0}}, 0, eng::LineType::Continuous,
                          eng::LineJoins::None, 0, 0, {});
    EXPECT_TRUE(v.empty());
}

TEST(Stroke, HairpinMitreIsLimited) {
    std::vector<Vertex> v;
    // The path turns back on itself at an angle of about 0.01 radians. A mitre without a limit
    // would reach about 5 / sin(0.005), some 1000 units, past the turn.
    eng::gl::AppendStroke(v, {{0, 0, 0}, {100, 0, 0}, {0, 1, 0}}, 10, eng::LineType::Continuous,
                          eng::LineJoins::Weld, 0, 0, {});
    for (const Vertex& p : v)
        if (p.x > 50) {
            // Only vertices near the turn at (100, 0) are measured, since the two ends of the path
            // lie near x = 0. The bound of 25 is five times the half width.
            EXPECT_LT(std::hypot(p.x - 100, p.y), 25) << p.x << "," << p.y;
        }
}

TEST(TextBlock, AnchorsPlaceTheFirstBaseline) {
    // A block 100 wide, two lines of 20 with an ascent of 15, y up.
    struct Case {
        eng::TextAnchor anchor;
        Vec2 origin;
    };
    for (const Case c :
         {Case{eng::TextAnchor::UpperLeft, {0, -15}}, Case{eng::TextAnchor::MiddleCenter, {-50, 5}},
          Case{eng::TextAnchor::LowerRight, {-100, 25}}, Case{eng::TextAnchor::MiddleLeft, {0, 5}},
          Case{eng::TextAnchor::UpperCenter, {-50, -15}}}) {
        // The block is 2 * 20 = 40 high and the baseline lies 15 below its top. Upper anchors put
        // the top at 0, so the baseline is at -15; middle ones put it at 20, giving 5; lower ones
        // at 40, giving 25. Sideways the origin moves left by none, half or all of the width of
        // 100.
        const Vec2 o = eng::gl::TextOrigin(c.anchor, 100, 20, 15, 2);
        EXPECT_EQ(o, c.origin) << static_cast<int>(c.anchor);
    }
}

TEST(Rect, CornersGoThroughTheMatrixWithTheirTextureCoordinates) {
    std::vector<Vertex> v;
    const eng::Mat4 m = eng::Mat4::TRS({10, 20, 5}, eng::Quat::Identity(), {2, 3, 1});
    // A unit square whose v runs from 1 at the bottom to 0 at the top. Scaling by (2, 3) and then
    // moving by (10, 20) takes (0, 0) to (10, 20) and (1, 1) to (12, 23).
    eng::gl::AppendRect(v, m, 0, 0, 1, 1, 0, 1, 1, 0, {0.5f, 0.5f, 0.5f, 1});
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].x, 10);
    EXPECT_EQ(v[0].y, 20);
    EXPECT_EQ(v[0].v, 1);
    // The third vertex is the corner opposite the first, so these two vertices between them cover
    // both ends of both axes and of the texture.
    EXPECT_EQ(v[2].x, 12);
    EXPECT_EQ(v[2].y, 23);
    EXPECT_EQ(v[2].u, 1);
    EXPECT_EQ(v[2].v, 0);
    EXPECT_EQ(v[2].z, 5);
}

}  // namespace

TEST(GameBox, TheLargest4To3BoxCentredAndWholeWhenWithinAPixel) {
    using eng::gl::PixelBox;
    struct Case {
        int w, h;
        PixelBox box;
    };
    // 1920 x 1080 holds a box 1080 * 4 / 3 = 1440 wide, with (1920 - 1440) / 2 = 240 left of it.
    // An odd remainder rounds down: (1688 - 585) / 2 is 551. One pixel too many, as in 1025, keeps
    // the whole window, while two give a bar on each side. Tiny windows still get a box of at
    // least one pixel, and a width of zero must not fail.
    for (const Case c : {Case{1024, 768, {0, 0, 1024, 768}}, Case{1920, 1080, {240, 0, 1440, 1080}},
                         Case{780, 1688, {0, 551, 780, 585}}, Case{1025, 768, {0, 0, 1025, 768}},
                         Case{1026, 768, {1, 0, 1024, 768}}, Case{3, 1, {1, 0, 1, 1}},
                         Case{1, 1000, {0, 499, 1, 1}}, Case{0, 768, {0, 0, 0, 768}}}) {
        const PixelBox b = eng::gl::GameBox(c.w, c.h);
        EXPECT_EQ(b, c.box) << c.w << "x" << c.h << " gave " << b.x << "," << b.y << " " << b.width
                            << "x" << b.height;
    }
}
