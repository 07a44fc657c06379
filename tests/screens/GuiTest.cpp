// Screen-space drawing: MyTexture2D's drawing and press tests, the scaling helpers, the
// highlight frame and the background plane.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "glue/Gen.h"
#include "glue/MyTexture2D.h"
#include "platform/gui.h"
#include "platform/lines.h"
#include "platform/object.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "tests/harness/Harness.h"
#include "tests/screens/ScreenProbe.h"

namespace {

using screenstest::AddGuiHook;

// Starts the game in a harness, steps it until the menu stands, hooks a probe into its GUI events
// and checks both what the probed calls returned and which draw commands they left. A hook adds
// one Report per event to reports_, and PressFrame cuts that down to the single frame in which a
// finger lands. A frame sends Layout and then Repaint, so the pair of reports shows in which pass
// a button answers. GUI positions count down from the top in reference units, while finger
// positions count up from the bottom in pixels.
constexpr int kMenuStands = 35;  // frames from the start-up until the menu stands

// Carries a name and no picture: the tests find their own draw commands in the list by this name.
std::shared_ptr<eng::Texture> Named(const char* name) {
    auto t = std::make_shared<eng::Texture>();
    t->name = name;
    return t;
}

// What a button reported in each GUI event of the frames a test stepped.
struct Report {
    eng::GuiEventType event;
    bool pressed;
    // EXPECT_EQ on whole vectors of reports needs this comparison.
    bool operator==(const Report&) const = default;
};
// GoogleTest prints a failed comparison through this operator; without it a Report would appear as
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Report& r) {
    return os << EnumName(r.event) << ":" << r.pressed;
}
constexpr Report kLayout(bool p) {
    return {eng::GuiEventType::Layout, p};
}
constexpr Report kRepaint(bool p) {
    return {eng::GuiEventType::Repaint, p};
}

// Leaves out ::testing::Test as a base on purpose: the fixtures below add either Test or
// TestWithParam, and the latter already contains Test, so a second copy would make the base
// ambiguous.
class GuiFixture {
  protected:
    explicit GuiFixture(int w = 1024, int h = 768) : h_(w, h) {
        h_.Start();
        h_.Step(kMenuStands);
    }
    // Puts a finger down at the pixel and steps the frame it lands in, collecting what
    // the probe reported in that frame only.
    std::vector<Report> PressFrame(eng::Vec2 pixel) {
        // A hook reports in every frame, so whatever earlier frames left behind has to go before
        // the finger comes down.
        reports_.clear();
        h_.Down(0, pixel.x, pixel.y);
        h_.Step();
        std::vector<Report> r = std::move(reports_);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly. The release
        // below gets a frame of its own, which gives the next press a new went-down edge; the
        // reports of that frame stay in reports_ until the next clear.
        reports_.clear();
        h_.Up(0, pixel.x, pixel.y);
        h_.Step();
        return r;
    }
    harness::Harness h_;
    std::vector<Report> reports_;
};

// --- Button on a portrait screen, where the ratios differ (0.75 and 1.333333) ---

struct EdgeCase {
    const char* what;
    // In screen pixels from the bottom left. GUI (100, 150) becomes x = 100 × 0.75 = 75 and y =
    // 1024 - 150 × 1.333333 = 824.
    eng::Vec2 pixel;
    bool accepted;
};

// On a scene laid out for the classic shape only, which the headless screen stretches
// the 1024 x 768 space over.
class ButtonEdges : public GuiFixture, public ::testing::TestWithParam<EdgeCase> {
  protected:
    ButtonEdges() : GuiFixture(768, 1024) {
        eng::Scenes::Register("ClassicOnly", [] {});
        eng::Scenes::Load("ClassicOnly");
        h_.Step();
    }
};

TEST_P(ButtonEdges, ReportsOnlyInsideAndNeverInTheLayoutEvent) {
    ASSERT_FLOAT_EQ(Gen::RatioX, 0.75f);
    ASSERT_NEAR(Gen::RatioY, 1.333333f, 1e-5);
    const MyTexture2D button({100, 100, 200, 100}, Named("probe"), {1, 1, 1, 1}, true);
    AddGuiHook([&](eng::GuiEventType e) {
        reports_.push_back({e, button.Button(Gen::cursor[0])});
    });
    h_.Step();  // the hook's first frame

    const EdgeCase& c = GetParam();
    EXPECT_EQ(PressFrame(c.pixel), (std::vector<Report>{kLayout(false), kRepaint(c.accepted)}))
        << c.what;
    // A frame without a went-down edge reports nothing.
    reports_.clear();
    h_.Step();
    EXPECT_EQ(reports_, (std::vector<Report>{kLayout(false), kRepaint(false)}));
}

// The rectangle spans GUI x 100 to 300 and y 100 to 200, with the left edge in and the right edge
// out: pixel 224 is GUI 298.7 and counts, 225 is exactly 300 and does not. Pixel y 1000 is GUI 18,
// above it, and 700 is GUI 243, below it.
INSTANTIATE_TEST_SUITE_P(
    Portrait, ButtonEdges,
    ::testing::Values(EdgeCase{"left edge (GUI 100, 150) is inside", {75, 824}, true},
                      EdgeCase{"right edge (GUI 300, 150) is outside", {225, 824}, false},
                      EdgeCase{"just left of the rectangle", {74, 824}, false},
                      EdgeCase{"just inside the right edge", {224, 824}, true},
                      EdgeCase{"above the rectangle", {150, 1000}, false},
                      EdgeCase{"below the rectangle", {150, 700}, false}));

// --- Landscape 1024 x 768: ratios 1 ---

class GuiDrawing : public GuiFixture, public ::testing::Test {};

TEST_F(GuiDrawing, ButtonExRotatedReactsInsideItsUnrotatedRectangleAlsoInTheLayoutEvent) {
    const MyTexture2D button({100, 100, 200, 100}, Named("rotated"), {1, 1, 1, 1}, true);
    eng::Mat4 before, after;
    AddGuiHook([&](eng::GuiEventType e) {
        // Starts from a known transform, so that the comparison of before and after shows whether
        // ButtonEx puts it back.
        eng::Gui::SetMatrix(Gen::GUI_Matrix);
        before = eng::Gui::matrix();
        reports_.push_back({e, button.ButtonEx(Gen::cursor[0], 90)});
        after = eng::Gui::matrix();
    });
    h_.Step();
    // GUI (110, 105): inside the rectangle, outside it once turned a quarter about its
    // centre (200, 150), which spans x 150..250 and y 50..250.
    EXPECT_EQ(PressFrame(screenstest::ToScreen({110, 105})),
              (std::vector<Report>{kLayout(true), kRepaint(true)}));
    EXPECT_EQ(after, before) << "the GUI transform is restored";

    const auto& list = eng::Gui::drawList();
    const auto it = std::find_if(list.begin(), list.end(), [](const eng::GuiDrawCommand& c) {
        // The texture is tested first because a draw command need not have one.
        return c.texture && c.texture->name == "rotated";
    });
    ASSERT_NE(it, list.end());
    // A turn about the rectangle's centre leaves that point where it is; a turn about any other
    // point would move it.
    const eng::Vec3 centre = it->matrix.MultiplyPoint({200, 150, 0});
    EXPECT_NEAR(centre.x, 200, 1e-3);
    EXPECT_NEAR(centre.y, 150, 1e-3);
    const eng::Vec3 corner = it->matrix.MultiplyPoint({100, 100, 0});
    // The corner lies (-100, -50) from the centre (200, 150). A quarter turn makes that (50, -100)
    // or (-50, 100), which is (250, 50) or (150, 250). Either sense is accepted.
    const bool turnedOneWay = std::abs(corner.x - 250) < 1e-3 && std::abs(corner.y - 50) < 1e-3;
    const bool turnedOther = std::abs(corner.x - 150) < 1e-3 && std::abs(corner.y - 250) < 1e-3;
    EXPECT_TRUE(turnedOneWay || turnedOther) << corner.x << ", " << corner.y;

    // Pressed outside the unrotated rectangle but inside the turned one: nothing.
    EXPECT_EQ(PressFrame(screenstest::ToScreen({200, 240})),
              (std::vector<Report>{kLayout(false), kRepaint(false)}));
}

TEST_F(GuiDrawing, DrawTintsWithItsOwnColourAndRestoresTheGuiTint) {
    const eng::Color red{1, 0, 0, 0.5f};
    const eng::Color grey{0.5f, 0.5f, 0.5f, 1};
    const MyTexture2D picture({10, 20, 30, 40}, Named("tinted"), red, true);
    const MyTexture2D hidden({10, 20, 30, 40}, Named("hidden"), red, false);
    eng::Color seen{};
    bool hiddenPressed = true;
    AddGuiHook([&](eng::GuiEventType) {
        eng::Gui::SetColor(grey);
        picture.Draw();
        hiddenPressed = hidden.Button(Gen::cursor[0]) || hidden.ButtonEx(Gen::cursor[0], 30);
        seen = eng::Gui::color();
    });
    PressFrame(screenstest::ToScreen({15, 25}));
    EXPECT_EQ(seen, grey);
    EXPECT_FALSE(hiddenPressed) << "a disabled button reports nothing";

    h_.Step();
    const auto& list = eng::Gui::drawList();
    const auto it = std::find_if(list.begin(), list.end(), [](const eng::GuiDrawCommand& c) {
        return c.texture && c.texture->name == "tinted";
    });
    ASSERT_NE(it, list.end());
    // The picture's colour replaces the GUI tint and is not multiplied with it: red times grey
    // would have given {0.5, 0, 0, 0.5}.
    EXPECT_EQ(it->color, red);
    EXPECT_EQ(it->rect, (eng::Rect{10, 20, 30, 40}));
    EXPECT_EQ(screenstest::CountDrawn("hidden"), 0) << "a disabled picture is not drawn";
}

TEST(GenScaling, ReferenceUnitsToPixels) {
    // The ratios are global state, so they are reset here and again at the end to keep 2 and 3
    // from leaking into other tests.
    Gen::ResetForTesting();
    Gen::RatioX = 2;
    Gen::RatioY = 3;
    eng::Vec3 v{10, 10, 10};
    Gen::ScaleVector3(v);
    EXPECT_EQ(v, (eng::Vec3{20, 30, 30})) << "z takes the vertical ratio";
    eng::Rect r{1, 2, 3, 4};
    Gen::ScaleRect(r);
    // x and width take the horizontal ratio, y and height the vertical one: 1 × 2, 2 × 3, 3 × 2, 4
    // × 3.
    EXPECT_EQ(r, (eng::Rect{2, 6, 6, 12}));
    Gen::ResetForTesting();
}

TEST_F(GuiDrawing, HighlightButtonFramesTheRectangleInSceneUnits) {
    // Copied before the call below, which makes Gen::HighlightFrame refer to a new line; the old
    // one could not be checked afterwards otherwise.
    const eng::Ref<eng::Line> menuFrame = Gen::HighlightFrame;
    ASSERT_TRUE(menuFrame) << "the menu framed its Play button";

    Gen::HighlightButton(MyTexture2D({100, 200, 300, 50}, nullptr, {1, 1, 1, 1}, true));
    // Scene y counts upwards, so the top edge is 768 - 200 = 568 and the bottom edge 768 - 250 =
    // 518. The points run top left, bottom left, bottom right, top right, and the first is
    // repeated to close the frame.
    const std::vector<eng::Vec3> expected{
        {100, 568, 150}, {100, 518, 150}, {400, 518, 150}, {400, 568, 150}, {100, 568, 150}};
    EXPECT_EQ(Gen::HighlightFramePoints, expected);

    eng::Line* line = Gen::HighlightFrame.get();
    ASSERT_NE(line, nullptr);
    EXPECT_NE(line, menuFrame.get());
    EXPECT_TRUE(menuFrame) << "an earlier frame stays";
    EXPECT_EQ(line->gameObject().name, "HighlightFrame");
    EXPECT_EQ(line->points, expected);
    EXPECT_EQ(line->width, 29);
    EXPECT_EQ(line->type, eng::LineType::Continuous);
    EXPECT_EQ(line->joins, eng::LineJoins::Weld);
    EXPECT_EQ(line->material, Gen::HighlightFrameMat);
    ASSERT_NE(line->material, nullptr);
    EXPECT_EQ(line->textureScale, 50);
    EXPECT_TRUE(line->active());
    EXPECT_TRUE(line->drawn());

    // The service scrolls the frame's texture with the frame time.
    const float pulse = Gen::Pulse.x;
    // Six frames of 1/60 s are 0.1 s, and the offset is expected to grow by the same 0.1, one unit
    // a second.
    h_.Step(6);
    EXPECT_NEAR(Gen::Pulse.x - pulse, 0.1f, 1e-4);
    EXPECT_EQ(line->material->mainTextureOffset, Gen::Pulse);
}

// A plane of n segments a side has (n + 1)² vertices and 6n² indices, two triangles a cell: n = 2
// gives 9 and 24.
struct PlaneCase {
    int segments;
    std::size_t vertices;
    std::size_t indices;
    std::vector<int> firstCell;
};

class BackgroundPlane : public GuiFixture, public ::testing::TestWithParam<PlaneCase> {};

TEST_P(BackgroundPlane, FillsTheCameraViewInGridOrder) {
    const PlaneCase& c = GetParam();
    const auto mat = eng::MakeMaterial("plane");
    eng::GameObject* parent = eng::CreateGameObject("Parent");
    eng::GameObject* go =
        Gen::CreateBackgroundPlane("TestPlane", &parent->transform(), 250, mat, c.segments);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->name, "TestPlane");
    EXPECT_EQ(go->transform().parent(), &parent->transform());
    EXPECT_EQ(go->transform().position(), (eng::Vec3{0, 0, 0}));
    auto* renderer = go->GetComponent<eng::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->material, mat);
    const eng::Mesh& mesh = *renderer->mesh;
    EXPECT_EQ(mesh.name, "TestPlane");
    ASSERT_EQ(mesh.vertices.size(), c.vertices);
    ASSERT_EQ(mesh.uv.size(), c.vertices);
    ASSERT_EQ(mesh.triangles.size(), c.indices);
    EXPECT_EQ(std::vector<int>(mesh.triangles.begin(), mesh.triangles.begin() + 6), c.firstCell);
    EXPECT_EQ(mesh.normals.size(), c.vertices);

    // The menu's camera shows the reference space: corners (0, 0) to (1024, 768).
    const int n = c.segments;
    for (int r = 0; r <= n; ++r) {
        for (int col = 0; col <= n; ++col) {
            const auto i = static_cast<std::size_t>(r) * (static_cast<std::size_t>(n) + 1) +
                           static_cast<std::size_t>(col);
            const float fn = static_cast<float>(n);
            const float fr = static_cast<float>(r) / fn, fc = static_cast<float>(col) / fn;
            EXPECT_NEAR(mesh.vertices[i].x, 1024 * fc, 1e-3) << i;
            EXPECT_NEAR(mesh.vertices[i].y, 768 * fr, 1e-3) << i;
            EXPECT_EQ(mesh.vertices[i].z, 250) << i;
            EXPECT_EQ(mesh.uv[i], (eng::Vec2{fc, fr})) << i;
        }
    }
}

// The first cell joins corner 0, the one above it and the one to its right, then the two upper
// corners and the right one. The corner above is n + 1 further on: 2 for one segment, 3 for two.
INSTANTIATE_TEST_SUITE_P(Segments, BackgroundPlane,
                         ::testing::Values(PlaneCase{1, 4, 6, {0, 2, 1, 2, 3, 1}},
                                           PlaneCase{2, 9, 24, {0, 3, 1, 3, 4, 1}}));

}  // namespace

namespace {

TEST_F(GuiDrawing, ASkinWithoutANamedStyleLendsItsBoxStyleAndSaysSoOnce) {
    auto skin = std::make_shared<eng::GuiSkin>();
    // An unusual size marks the box style, so that a lookup returning 11 is known to have fallen
    // back to it.
    skin->box.fontSize = 11;
    eng::GuiStyle thumb;
    thumb.fixedWidth = 40;
    skin->customStyles = {{"thumb", thumb}};
    h_.ClearLogs();
    EXPECT_EQ(skin->GetStyle("thumb").fixedWidth, 40);
    EXPECT_EQ(skin->GetStyle("no-such-style").fontSize, 11);
    // Asked a second time on purpose: the count of one console line below proves that the notice
    // is not repeated.
    EXPECT_EQ(skin->GetStyle("no-such-style").fontSize, 11);
    ASSERT_EQ(h_.console().size(), 1u);
    EXPECT_NE(h_.console()[0].find("no-such-style"), std::string::npos);

    // Two sliders in one pass are told apart by their order: a press on the second
    // drags only the second.
    float first = 10, second = 10;
    AddGuiHook([&](eng::GuiEventType) {
        // The slider returns the new value and keeps none for the caller, so each pass has to feed
        // the last result back in.
        first = eng::Gui::HorizontalSlider({100, 100, 240, 40}, first, 0, 20, skin->box, thumb);
        second = eng::Gui::HorizontalSlider({100, 200, 240, 40}, second, 0, 20, skin->box, thumb);
    });
    h_.Step();
    const eng::Vec2 at = screenstest::ToScreen({220, 220});  // the second thumb's centre
    h_.Down(0, at.x, at.y);
    h_.Step();
    // The 40-wide thumb can travel 200 of the 240 units, so value 10 of 20 puts its left side at
    // 200 and its centre at 220. Dragging 100 further is half the travel, worth 10, and brings the
    // value to its maximum of 20.
    h_.Move(0, at.x + 100, at.y);
    h_.Step();
    EXPECT_FLOAT_EQ(first, 10);
    EXPECT_FLOAT_EQ(second, 20);
    h_.Up(0, at.x + 100, at.y);
    h_.Step();
}

}  // namespace
