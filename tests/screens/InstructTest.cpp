// The instructions screen and its swipe gallery: the half-way frame, the single page,
// the settle after a lift, the two transforms, and the whole way through by finger.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "glue/Gen.h"
#include "platform/gallery.h"
#include "platform/gui.h"
#include "platform/scene.h"
#include "screens/Instruct1.h"
#include "tests/screens/ScreenFixture.h"

namespace {

constexpr int kSettleFrames = 16;  // a quarter of a second and one frame

class Instructions : public screenstest::ScreenFixture, public ::testing::Test {
  protected:
    explicit Instructions(int w = 1024, int h = 768) : ScreenFixture(w, h) {}
    void SetUp() override {
        ASSERT_TRUE(StartMenu());
        screen = Open<Instruct1>(menu->ButtonInfo, "InstructScene", "InstructRoot");
        ASSERT_NE(screen, nullptr);
        eng::GameObject* obj = eng::Find("Gallery");
        ASSERT_NE(obj, nullptr);
        gallery = obj->GetComponent<eng::SwipeGallery>();
        ASSERT_NE(gallery, nullptr);
    }
    // The page commands of the last repaint, in drawing order.
    static std::vector<eng::GuiDrawCommand> Pages() {
        std::vector<eng::GuiDrawCommand> out;
        for (const eng::GuiDrawCommand& c : eng::Gui::drawList())
            if (c.texture && c.texture->name.starts_with("instructions-")) out.push_back(c);
        return out;
    }
    // A finger dragged sideways by that many page widths (negative: to the left) and
    // lifted; the pager is left to settle.
    void Swipe(float pages) {
        const eng::Rect r = gallery->centredRect();
        const float y = static_cast<float>(h.backend().screenHeight()) - r.center().y;
        const float x = r.center().x;
        DragPixels({x, y}, {x + pages * r.width, y});
        h.Step(kSettleFrames);
    }

    Instruct1* screen = nullptr;
    eng::SwipeGallery* gallery = nullptr;
};

TEST_F(Instructions, SixPagesStandCentredAtFullStrengthUnderTheTitleAndOverTheMenuButton) {
    EXPECT_EQ(gallery->pageCount(), 6);
    EXPECT_EQ(gallery->lastPage(), 5);
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 1u) << "at rest only the page itself is drawn";
    EXPECT_EQ(pages[0].texture->name, "instructions-1");
    EXPECT_EQ(pages[0].color, (eng::Color{1, 1, 1, 1}));
    EXPECT_EQ(pages[0].rect, (eng::Rect{32, 20, 960, 600})) << "the layout's reference rectangle";
    EXPECT_LT(pages[0].rect.yMax(), screen->ButtonMenu.gRect.y);
    EXPECT_EQ(Gen::HighlightFramePoints[0],
              (eng::Vec3{screen->ButtonMenu.gRect.x, 768 - screen->ButtonMenu.gRect.y, 150}));
    EXPECT_NE(screen->transform().Find("Background"), nullptr);
}

TEST_F(Instructions, HalfWayBothPagesShowAtHalfStrengthHalfAPageOffCentre) {
    // Made after the gallery, the hook's GUI step runs after the gallery's.
    eng::Color tintAfter{};
    screenstest::AddGuiHook([&](eng::GuiEventType) { tintAfter = eng::Gui::color(); });
    const eng::Rect r = gallery->centredRect();
    const float y = 768 - r.center().y;
    h.Down(0, 600, y);
    h.Step();
    h.Move(0, 600 - r.width / 2, y);
    h.Step();
    EXPECT_FLOAT_EQ(gallery->pagePosition(), 0.5f);
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    for (const auto& p : pages) EXPECT_FLOAT_EQ(p.color.a, 0.5f) << p.texture->name;
    // The incoming page half-way in from the right, the first half-way out to the left.
    EXPECT_EQ(pages[0].texture->name, "instructions-2");
    EXPECT_FLOAT_EQ(pages[0].rect.x, r.x + r.width / 2);
    EXPECT_EQ(pages[1].texture->name, "instructions-1");
    EXPECT_FLOAT_EQ(pages[1].rect.x, r.x - r.width / 2);

    // A quarter of the way: the nearer page stronger, the neighbour fading in.
    h.Move(0, 600 - r.width / 4, y);
    h.Step();
    const auto quarter = Pages();
    ASSERT_EQ(quarter.size(), 2u);
    EXPECT_EQ(quarter[0].texture->name, "instructions-1");
    EXPECT_FLOAT_EQ(quarter[0].color.a, 0.75f);
    EXPECT_FLOAT_EQ(quarter[0].rect.x, r.x - r.width / 4);
    EXPECT_FLOAT_EQ(quarter[1].color.a, 0.25f);
    EXPECT_FLOAT_EQ(quarter[1].rect.x, r.x + r.width * 3 / 4);
    EXPECT_EQ(tintAfter, (eng::Color{1, 1, 1, 1})) << "the tint is opaque white after the gallery";
    h.Up(0, 600 - r.width / 4, y);
    h.Step();
}

struct Lift {
    const char* what;
    float dragged;  // page widths, negative to the left
    int page;
};

class Lifts : public Instructions, public ::testing::WithParamInterface<Lift> {};

TEST_P(Lifts, SettleOnTheNearestPageUnlessPastAThirdWithAnEasedQuarterSecond) {
    const Lift& c = GetParam();
    if (c.page > 0 || c.dragged > 0) {
        // Start from page 2 so a drag either way has somewhere to go.
        gallery->JumpTo(2);
    }
    const int from = gallery->page();
    const eng::Rect r = gallery->centredRect();
    const float y = 768 - r.center().y;
    DragPixels({500, y}, {500 + c.dragged * r.width, y});
    const float lifted = gallery->pagePosition();
    EXPECT_TRUE(gallery->settling());
    h.Step(7);
    const float midway = gallery->pagePosition();
    const float target = static_cast<float>(from + c.page);
    if (lifted != target) {
        // Eased out: well over half-way after a little under half the time.
        EXPECT_GT(std::abs(midway - lifted), std::abs(target - lifted) * 0.6f) << c.what;
        EXPECT_NE(midway, target) << c.what;
    }
    h.Step(kSettleFrames - 7);
    EXPECT_FALSE(gallery->settling());
    EXPECT_FLOAT_EQ(gallery->pagePosition(), target) << c.what;
}

INSTANTIATE_TEST_SUITE_P(All, Lifts,
                         ::testing::Values(Lift{"a tap stays", 0, 0},
                                           Lift{"a quarter back", -0.25f, 0},
                                           Lift{"past a third turns", -0.34f, 1},
                                           Lift{"past a third the other way", 0.4f, -1},
                                           Lift{"a page and a bit turns one", -1.2f, 1},
                                           Lift{"a page and a half turns two", -1.5f, 2}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(Instructions, ThePagerStopsAtTheFirstAndLastPage) {
    Swipe(0.6f);
    EXPECT_FLOAT_EQ(gallery->pagePosition(), 0) << "nothing before the first page";
    ASSERT_EQ(Pages().size(), 1u);
    gallery->JumpTo(5);
    Swipe(-0.9f);
    EXPECT_FLOAT_EQ(gallery->pagePosition(), 5);
    EXPECT_EQ(Pages()[0].texture->name, "instructions-6");
}

// Whole flow: Info, every page in turn to the last, back to the first, Menu.
TEST_F(Instructions, AFingerSwipesToTheLastPageAndBackThenMenuReturns) {
    std::vector<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        seen.push_back(Pages().at(0).texture->name);
        Swipe(-0.6f);
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"instructions-1", "instructions-2", "instructions-3",
                                        "instructions-4", "instructions-5", "instructions-6"}));
    EXPECT_EQ(gallery->page(), 5);
    for (int i = 0; i < 5; ++i) Swipe(0.5f);
    EXPECT_EQ(gallery->page(), 0);
    EXPECT_EQ(Pages().at(0).texture->name, "instructions-1");

    eng::AudioOut::ClearHistory();
    TapGui(screen->ButtonMenu.gRect.center());
    EXPECT_TRUE(screen->ButtonMenuPressed.enabled);
    EXPECT_EQ(gallery->page(), 0) << "the tap on Menu turns no page";
    EXPECT_EQ(Plays("click"), 1);
    ASSERT_TRUE(BackOnTheMenu());
}

// On a phone-shaped portrait screen the ratios differ; the pages still fill the same
// part of the screen through the gallery's own transform, the button through the GUI's.
class PortraitInstructions : public Instructions {
  protected:
    PortraitInstructions() : Instructions(720, 1280) {}
};

TEST_F(PortraitInstructions, PagesUseTheGallerysTransformAndTheButtonTheScaledGuiOne) {
    ASSERT_NE(Gen::GUI_Matrix, eng::Mat4::Identity());
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].matrix, eng::Mat4::Identity());
    // The upright layout: the pages painted for it, across the width less the margins,
    // in their own proportions.
    EXPECT_EQ(pages[0].texture->name, "instructions-tall-1");
    const eng::Rect r = pages[0].rect;
    EXPECT_NEAR(r.x, 32 * Gen::RatioX, 1e-3);
    EXPECT_NEAR(r.width, 960 * Gen::RatioX, 1e-3);
    EXPECT_NEAR(r.height, 860 * Gen::RatioY, 1e-3) << "the upright page is taller";
    EXPECT_FLOAT_EQ(Gen::RatioX, Gen::RatioY);
    const auto button = Drawn("button-menu");
    ASSERT_EQ(button.size(), 1u);
    EXPECT_EQ(button[0].matrix, Gen::GUI_Matrix);

    // One page step is one page width of the screen's pixels.
    Swipe(-0.6f);
    EXPECT_EQ(gallery->page(), 1);
}

// A phone turned (or a desktop window resized) while the pages show: the pages follow
// the new screen as the Menu button does, and a swipe still turns one page.
TEST_F(Instructions, TurningTheScreenLaysThePagesOutForItsNewShape) {
    gallery->JumpTo(2);
    h.Rotate();
    h.Step(2);
    ASSERT_EQ(h.backend().screenWidth(), 768);
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    const eng::Rect r = pages[0].rect;
    EXPECT_EQ(Gen::shape, ScreenShape::TALL);
    EXPECT_EQ(pages[0].texture->name, "instructions-tall-3");
    EXPECT_NEAR(r.x, 32 * Gen::RatioX, 1e-3);
    EXPECT_NEAR(r.width, 960 * Gen::RatioX, 1e-3);
    EXPECT_NEAR(r.height, 860 * Gen::RatioY, 1e-3);
    EXPECT_EQ(gallery->page(), 2) << "the page read stays";
    EXPECT_EQ(r, gallery->centredRect());

    const float y = 1024 - r.center().y;
    DragPixels({600, y}, {600 - r.width * 0.6f, y});
    h.Step(kSettleFrames);
    EXPECT_FLOAT_EQ(gallery->pagePosition(), 3);

    // Turned back, exactly where it began.
    h.Rotate();
    h.Step(2);
    ASSERT_EQ(Pages().size(), 1u);
    EXPECT_EQ(Pages()[0].rect, (eng::Rect{32, 20, 960, 600}));
}

// A gallery of one page, placed by hand in the menu's scene.
TEST(SingleGallery, TheOnlyPageIsTheLastAndNothingElseIsEverDrawn) {
    screenstest::ScreenFixture f;
    ASSERT_TRUE(f.StartMenu());
    auto page = std::make_shared<eng::Texture>();
    page->name = "only-page";
    page->width = 300;
    page->height = 200;
    // Built as a scene builds it: the settings are in before the creation step.
    f.h.engine().BeginConstruction();
    auto* gallery = eng::CreateGameObject("OnePage")->AddComponent<eng::SwipeGallery>();
    gallery->pages = {page};
    f.h.engine().EndConstruction();
    f.h.Step();
    EXPECT_EQ(gallery->lastPage(), 0);
    // Left all zero, the page rectangle comes from the picture, centred on the screen.
    EXPECT_EQ(gallery->centredRect(), (eng::Rect{362, 284, 300, 200}));
    // Beside the menu's buttons, so the menu stays.
    for (float dx : {-100.f, 250.f, -60.f}) {
        f.h.Down(0, 150, 384);
        f.h.Step();
        f.h.Move(0, 150 + dx, 384);
        f.h.Step();
        EXPECT_EQ(gallery->pagePosition(), 0);
        EXPECT_EQ(f.Drawn("only-page").size(), 1u);
        f.h.Up(0, 150 + dx, 384);
        f.h.Step(kSettleFrames);
        const auto drawn = f.Drawn("only-page");
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].rect, gallery->centredRect());
        EXPECT_EQ(drawn[0].color, (eng::Color{1, 1, 1, 1}));
    }
}

}  // namespace
