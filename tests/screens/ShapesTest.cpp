// The menu, options, instructions and more-games screens on phones held upright and
// sideways (with their notches), on the narrowest and widest shapes and on desktop
// windows: the backdrop fills the screen in its own proportions, every button is a
// thumb wide and high on a phone, every text (painted into a picture or drawn) is at
// least 11 CSS px, and everything stays inside the safe area. Sizes are CSS px: the
// screen's pixels over its pixel ratio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "glue/Gen.h"
#include "glue/MyTexture2D.h"
#include "platform/camera.h"
#include "platform/gui.h"
#include "platform/input.h"
#include "platform/material.h"
#include "platform/object.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "screens/OptionsScene.h"
#include "tests/harness/Harness.h"
#include "tests/harness/ScreenSizes.h"

namespace {

using Size = harness::ScreenSize;
using harness::kSidewaysNotch;
using harness::kUprightNotch;

// The smallest type painted into a picture, as a share of the picture's width (the
// pictures' own units).
struct Painted {
    std::string_view prefix;
    float width, smallest;
};
constexpr Painted kPainted[] = {
    {"button-", 320, 40},
    {"banner", 400, 19},
    {"advert-heading", 640, 24},
    {"advert-", 210, 20},
    {"options-panel-tall", 940, 48},
    {"options-panel", 800, 34},
    {"instructions-tall-", 960, 30},
    {"instructions-", 960, 24},
};

bool IsButton(std::string_view name) {
    return name.starts_with("button-") || name == "banner" ||
           (name.starts_with("advert-") && name != "advert-heading");
}

// A command's rectangle on screen, in pixels from the top-left.
eng::Rect OnScreen(const eng::GuiDrawCommand& c) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (float fx : {0.f, 1.f})
        for (float fy : {0.f, 1.f}) {
            const eng::Vec3 p = c.matrix.MultiplyPoint(
                {c.rect.x + c.rect.width * fx, c.rect.y + c.rect.height * fy, 0});
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    return {x0, y0, x1 - x0, y1 - y0};
}

// A button that answers a press stands there (GUI units).
bool Answers(const eng::Rect& r) {
    for (const eng::Rect& b : Gen::ShownButtons())
        if (std::abs(b.x - r.x) < 0.5f && std::abs(b.y - r.y) < 0.5f &&
            std::abs(b.width - r.width) < 0.5f && std::abs(b.height - r.height) < 0.5f)
            return true;
    return false;
}

class ScreenShapes : public ::testing::TestWithParam<Size> {
  protected:
    ScreenShapes() : h(GetParam().width, GetParam().height), now(GetParam()) {
        h.backend().SetSafeArea(GetParam().safe);
    }
    float Css(float pixels) const { return pixels / now.ratio; }

    void Open(const char* scene) {
        eng::Scenes::Load(scene);
        h.Step(12);
        ASSERT_EQ(eng::Scenes::activeName(), scene);
        ASSERT_EQ(Gen::shape, now.shape);
    }

    // What the GUI pass drew: buttons, painted and drawn type, and their places.
    void CheckDrawn(const char* scene) {
        const Size& p = now;
        const eng::ScreenInsets& s = p.safe;
        const float right = static_cast<float>(p.width) - s.right;
        const float bottom = static_cast<float>(p.height) - s.bottom;
        int buttons = 0;
        for (const eng::GuiDrawCommand& c : eng::Gui::drawList()) {
            const eng::Rect r = OnScreen(c);
            const std::string what =
                std::string(scene) + " " + (c.texture ? c.texture->name : "label " + c.text);
            EXPECT_GE(r.x, s.left - 0.5f) << what;
            EXPECT_GE(r.y, s.top - 0.5f) << what;
            EXPECT_LE(r.xMax(), right + 0.5f) << what;
            EXPECT_LE(r.yMax(), bottom + 0.5f) << what;
            if (c.kind == eng::GuiDrawCommand::Kind::Label) {
                const float scale = c.matrix.MultiplyVector({0, 1, 0}).y;
                EXPECT_GE(Css(c.style.fontSize * scale), 11) << what;
                continue;
            }
            if (!c.texture) continue;
            const std::string_view name = c.texture->name;
            if (IsButton(name) || Answers(c.rect)) {
                ++buttons;
                if (p.phone) {
                    EXPECT_GE(Css(r.width), 44) << what;
                    EXPECT_GE(Css(r.height), 44) << what;
                }
            }
            for (const Painted& t : kPainted)
                if (name.starts_with(t.prefix)) {
                    if (p.phone) {
                        EXPECT_GE(Css(t.smallest * r.width / t.width), 11) << what;
                    }
                    break;
                }
        }
        EXPECT_GT(buttons, 0) << scene;
    }

    // Every backdrop covers the screen, showing its picture in its own proportions.
    void CheckBackdrops(const char* scene) {
        int planes = 0;
        for (const char* name : {"Background", "BackgroundPlane"})
            if (eng::GameObject* plane = eng::Find(name)) {
                ++planes;
                CheckBackdrop(scene, plane);
            }
        EXPECT_GT(planes, 0) << scene;
    }
    void CheckBackdrop(const char* scene, eng::GameObject* plane) {
        const auto* r = plane->GetComponent<eng::MeshRenderer>();
        const eng::Camera* camera = eng::Camera::main();
        ASSERT_TRUE(r && r->mesh && camera && r->material && r->material->mainTexture);
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f, u0 = 1, u1 = 0, v0 = 1, v1 = 0;
        for (std::size_t i = 0; i < r->mesh->vertices.size(); ++i) {
            const eng::Vec3 p =
                camera->WorldToScreenPoint(plane->transform().TransformPoint(r->mesh->vertices[i]));
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            u0 = std::min(u0, r->mesh->uv[i].x), u1 = std::max(u1, r->mesh->uv[i].x);
            v0 = std::min(v0, r->mesh->uv[i].y), v1 = std::max(v1, r->mesh->uv[i].y);
        }
        const Size& p = now;
        EXPECT_LE(x0, 0.5f) << scene;
        EXPECT_LE(y0, 0.5f) << scene;
        EXPECT_GE(x1, p.width - 0.5f) << scene;
        EXPECT_GE(y1, p.height - 0.5f) << scene;
        const eng::Texture& t = *r->material->mainTexture;
        const float shown =
            (u1 - u0) * static_cast<float>(t.width) / ((v1 - v0) * static_cast<float>(t.height));
        EXPECT_NEAR(shown, (x1 - x0) / (y1 - y0), 0.01f) << scene << ": not stretched";
    }

    harness::Harness h;
    // The screen as it stands (the parameter's, until a test turns it).
    Size now;
};

TEST_P(ScreenShapes, MenuOptionsInstructionsAndMoreGamesFitAndTakeAThumb) {
    h.Start();
    ASSERT_TRUE(h.StepUntil([] { return eng::Find("MenuRoot") != nullptr; }, 90));
    for (const char* scene : {"MenuScene", "OptionsScene", "InstructScene", "AdvertScene"}) {
        SCOPED_TRACE(scene);
        Open(scene);
        if (HasFatalFailure()) return;
        CheckDrawn(scene);
        CheckBackdrops(scene);
    }
    // A phone that vibrates: the options offer a switch for it, as large as a button.
    h.backend().SetCanVibrate(true);
    Open("OptionsScene");
    if (HasFatalFailure()) return;
    const MyTexture2D& vibration =
        eng::Find("OptionsRoot")->GetComponent<OptionsScene>()->VibrationSwitch;
    EXPECT_TRUE(Answers(vibration.gRect)) << "the vibration switch is shown";
    CheckDrawn("OptionsScene with vibration");
}

// Turned on each screen, every screen lays itself out for its new shape at once: the
// backdrop covers the turned screen, the buttons a thumb wide and high there too.
TEST_P(ScreenShapes, TurnedOnEachScreenItLaysItselfOutAgain) {
    if (now.shape == ScreenShape::CLASSIC || now.safe.left + now.safe.top > 0)
        GTEST_SKIP() << "turned only where the turn has a shape of its own and no notch";
    h.Start();
    ASSERT_TRUE(h.StepUntil([] { return eng::Find("MenuRoot") != nullptr; }, 90));
    const Size start = now;
    for (const char* scene : {"MenuScene", "OptionsScene", "InstructScene", "AdvertScene"}) {
        SCOPED_TRACE(scene);
        now = start;
        if (Gen::shape != now.shape) h.Rotate();
        Open(scene);
        if (HasFatalFailure()) return;
        h.Rotate();
        h.Step(2);
        now.width = start.height;
        now.height = start.width;
        now.shape = Gen::ShapeFor(static_cast<float>(now.width), static_cast<float>(now.height));
        ASSERT_EQ(Gen::shape, now.shape);
        CheckDrawn(scene);
        CheckBackdrops(scene);
        h.Rotate();
        h.Step(2);
    }
}

// The picture of the button the highlight frame surrounds in the last repaint.
std::string Framed() {
    const auto& p = Gen::HighlightFramePoints;
    if (p.size() != 5) return "(no frame)";
    const eng::Rect f{p[0].x, Gen::RefH - p[0].y, p[2].x - p[0].x, p[0].y - p[1].y};
    for (const eng::GuiDrawCommand& c : eng::Gui::drawList())
        if (c.texture && std::abs(c.rect.x - f.x) < 0.5f && std::abs(c.rect.y - f.y) < 0.5f &&
            std::abs(c.rect.width - f.width) < 0.5f && std::abs(c.rect.height - f.height) < 0.5f)
            return c.texture->name;
    return "(nothing under the frame)";
}

// A turn of the phone keeps the keyboard's highlight on the button it was on, wherever
// the new layout puts that button; a key then moves on from there.
TEST(TurnedScreen, TheKeyboardsHighlightStaysOnItsButton) {
    harness::Harness h(390, 844);
    h.Start();
    ASSERT_TRUE(h.StepUntil([] { return eng::Find("MenuRoot") != nullptr; }, 90));
    for (const char* scene : {"MenuScene", "OptionsScene", "InstructScene", "AdvertScene"}) {
        SCOPED_TRACE(scene);
        eng::Scenes::Load(scene);
        h.Step(12);
        h.backend().QueueKey(eng::Key::Up);  // the last button (on the menu not Play)
        h.Step(2);
        const std::string chosen = Framed();
        ASSERT_NE(chosen.front(), '(') << chosen;
        for (int turn = 1; turn <= 2; ++turn) {
            h.Rotate();
            h.Step(2);
            EXPECT_EQ(Framed(), chosen) << "after turn " << turn;
        }
        if (std::string_view(scene) == "MenuScene") {
            EXPECT_NE(chosen, "button-play");
            h.backend().QueueKey(eng::Key::Tab);  // from the last round to the first
            h.Step(2);
            EXPECT_EQ(Framed(), "button-play");
        }
    }
}

const eng::ScreenInsets kNone = harness::kNoInsets;

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenShapes,
    ::testing::Values(Size{"phone upright", 390, 844, 1, ScreenShape::TALL, kNone, true},
                      Size{"phone upright at ratio 3 with a notch", 1170, 2532, 3,
                           ScreenShape::TALL, kUprightNotch, true},
                      Size{"phone sideways", 844, 390, 1, ScreenShape::WIDE, kNone, true},
                      Size{"phone sideways at ratio 3 with a notch", 2532, 1170, 3,
                           ScreenShape::WIDE, kSidewaysNotch, true},
                      Size{"tall 9:21", 360, 840, 1, ScreenShape::TALL, kNone, false},
                      Size{"wide 21:9", 1680, 720, 1, ScreenShape::WIDE, kNone, false},
                      Size{"tablet upright", 1024, 1366, 1, ScreenShape::TALL, kNone, false},
                      Size{"desktop 1600 x 900", 1600, 900, 1, ScreenShape::WIDE, kNone, false},
                      Size{"desktop 720 x 1280", 720, 1280, 1, ScreenShape::TALL, kNone, false},
                      Size{"classic 3:2", 1152, 768, 1, ScreenShape::CLASSIC, kNone, false},
                      Size{"square", 1000, 1000, 1, ScreenShape::CLASSIC, kNone, false},
                      Size{"classic 1024 x 768", 1024, 768, 1, ScreenShape::CLASSIC, kNone, false}),
    [](const auto& info) { return harness::ScreenSizeName(info.param); });

}  // namespace
