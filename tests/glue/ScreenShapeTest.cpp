// Screen shapes: the shape chosen from the screen's aspect, the reference space each
// shape gets, and a scene's layouts deciding between the whole display and the classic
// space.
#include <gtest/gtest.h>

#include <string>

#include "glue/Gen.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "tests/harness/Harness.h"

namespace {

struct ShapeCase {
    float width, height;
    ScreenShape shape;
};

class ShapeOfAScreen : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeOfAScreen, FollowsTheAspect) {
    const ShapeCase c = GetParam();
    EXPECT_EQ(Gen::ShapeFor(c.width, c.height), c.shape) << c.width << " x " << c.height;
}

INSTANTIATE_TEST_SUITE_P(
    Gen, ShapeOfAScreen,
    ::testing::Values(
        ShapeCase{1024, 768, ScreenShape::CLASSIC},  // 4:3
        ShapeCase{1440, 960, ScreenShape::CLASSIC},  // 3:2
        ShapeCase{1000, 1000, ScreenShape::CLASSIC}, ShapeCase{1550, 1000, ScreenShape::WIDE},
        ShapeCase{1600, 900, ScreenShape::WIDE}, ShapeCase{844, 390, ScreenShape::WIDE},
        ShapeCase{2520, 1080, ScreenShape::WIDE},  // 21:9
        ShapeCase{999, 1000, ScreenShape::TALL}, ShapeCase{1024, 1366, ScreenShape::TALL},
        ShapeCase{390, 844, ScreenShape::TALL}, ShapeCase{1080, 2520, ScreenShape::TALL},  // 9:21
        ShapeCase{0, 768, ScreenShape::CLASSIC}));  // no screen yet

// A scene that has layouts for every shape, and one that has only the classic one.
void RegisterScenes() {
    eng::Scenes::Register("AnyShapeScene", [] {
        Gen::SetLayouts({ScreenShape::WIDE, ScreenShape::TALL});
        eng::CreateGameObject("Built");
    });
    eng::Scenes::Register("ClassicScene", [] { eng::CreateGameObject("Built"); });
}

class Layouts : public ::testing::Test {
  protected:
    void SetUp() override { RegisterScenes(); }
};

TEST_F(Layouts, AnUprightPhoneGetsTheTallSpaceAtOneScale) {
    harness::Harness h(390, 844);
    Gen::Init();
    h.StartScene("AnyShapeScene");
    EXPECT_EQ(Gen::shape, ScreenShape::TALL);
    EXPECT_EQ(eng::Screen::fit(), eng::ScreenFit::Whole);
    EXPECT_EQ(Gen::Screen_XS, 390);
    EXPECT_EQ(Gen::Screen_YS, 844);
    EXPECT_EQ(Gen::RefW, 1024);
    EXPECT_FLOAT_EQ(Gen::RefH, 1024.0f * 844 / 390);
    EXPECT_EQ(Gen::RatioX, Gen::RatioY);
    EXPECT_FLOAT_EQ(Gen::RatioX, 390.0f / 1024);
    EXPECT_EQ(Gen::GUI_Matrix.at(0, 0), Gen::GUI_Matrix.at(1, 1));
    EXPECT_FLOAT_EQ(Gen::ClassicBox.y, (Gen::RefH - 768) / 2);
    EXPECT_EQ(Gen::ClassicBox.x, 0);
    // The screen's top-left pixel is the space's origin, its bottom-right the far corner.
    const eng::Vec2 topLeft = Gen::ScreenToGui({0, 844});
    const eng::Vec2 bottomRight = Gen::ScreenToGui({390, 0});
    EXPECT_FLOAT_EQ(topLeft.x, 0);
    EXPECT_FLOAT_EQ(topLeft.y, 0);
    EXPECT_FLOAT_EQ(bottomRight.x, Gen::RefW);
    EXPECT_FLOAT_EQ(bottomRight.y, Gen::RefH);
}

TEST_F(Layouts, ASidewaysPhoneGetsTheWideSpace) {
    harness::Harness h(844, 390);
    Gen::Init();
    h.StartScene("AnyShapeScene");
    EXPECT_EQ(Gen::shape, ScreenShape::WIDE);
    EXPECT_EQ(Gen::RefH, 768);
    EXPECT_FLOAT_EQ(Gen::RefW, 768.0f * 844 / 390);
    EXPECT_FLOAT_EQ(Gen::RatioY, 390.0f / 768);
    EXPECT_EQ(Gen::RatioX, Gen::RatioY);
    EXPECT_FLOAT_EQ(Gen::ClassicBox.x, (Gen::RefW - 1024) / 2);
}

TEST_F(Layouts, FourByThreeIsTheClassicSpaceEitherWay) {
    for (const char* scene : {"AnyShapeScene", "ClassicScene"}) {
        harness::Harness h(1024, 768);
        Gen::Init();
        h.StartScene(scene);
        EXPECT_EQ(Gen::shape, ScreenShape::CLASSIC) << scene;
        EXPECT_EQ(Gen::RefW, 1024) << scene;
        EXPECT_EQ(Gen::RefH, 768) << scene;
        EXPECT_EQ(Gen::RatioX, 1) << scene;
        EXPECT_EQ(Gen::RatioY, 1) << scene;
        EXPECT_EQ(Gen::ClassicBox, (eng::Rect{0, 0, 1024, 768})) << scene;
    }
}

// A scene without a layout for the screen's shape keeps the classic space over the
// screen it gets (the whole of it on this backend, as ever).
TEST_F(Layouts, AClassicOnlySceneKeepsTheClassicSpace) {
    harness::Harness h(390, 844);
    Gen::Init();
    h.StartScene("ClassicScene");
    EXPECT_EQ(Gen::shape, ScreenShape::CLASSIC);
    EXPECT_EQ(eng::Screen::fit(), eng::ScreenFit::Classic);
    EXPECT_EQ(Gen::RefW, 1024);
    EXPECT_EQ(Gen::RefH, 768);
    EXPECT_FLOAT_EQ(Gen::RatioX, 390.0f / 1024);
    EXPECT_FLOAT_EQ(Gen::RatioY, 844.0f / 768);
}

TEST_F(Layouts, TheNextSceneStartsClassicUntilItSaysOtherwise) {
    harness::Harness h(390, 844);
    Gen::Init();
    h.StartScene("AnyShapeScene");
    ASSERT_EQ(Gen::shape, ScreenShape::TALL);
    ScreenShape seenByBuilder = ScreenShape::TALL;
    eng::Scenes::Register("Probe", [&] { seenByBuilder = Gen::shape; });
    eng::Scenes::Load("Probe");
    h.Step(2);
    EXPECT_EQ(seenByBuilder, ScreenShape::CLASSIC);
    EXPECT_EQ(eng::Screen::fit(), eng::ScreenFit::Classic);
    EXPECT_FALSE(Gen::HasLayout(ScreenShape::TALL));
}

TEST_F(Layouts, TurningTheScreenChangesTheSerialOnceAndTheShape) {
    harness::Harness h(390, 844);
    h.Start();
    h.Step(31);
    eng::Scenes::Load("AnyShapeScene");
    h.Step(2);
    ASSERT_EQ(Gen::shape, ScreenShape::TALL);
    std::uint32_t seen = Gen::LayoutSerial;
    EXPECT_FALSE(Gen::LayoutChanged(seen));
    h.Step(3);
    EXPECT_FALSE(Gen::LayoutChanged(seen)) << "a frame without a change lays nothing out";
    h.Rotate();
    h.Step();
    EXPECT_EQ(Gen::shape, ScreenShape::WIDE);
    EXPECT_TRUE(Gen::LayoutChanged(seen));
    EXPECT_FALSE(Gen::LayoutChanged(seen));
    EXPECT_EQ(Gen::Screen_XS, 844);
}

TEST(SafeRect, IsTheSpaceLessTheInsets) {
    Gen::ResetForTesting();
    Gen::RefW = 1024;
    Gen::RefH = 2216;
    Gen::Safe = {10, 120, 20, 90};
    EXPECT_EQ(Gen::SafeRect(), (eng::Rect{10, 120, 994, 2006}));
    Gen::ResetForTesting();
}

}  // namespace
