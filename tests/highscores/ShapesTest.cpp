// The high-score screen on phones held upright and sideways, a tablet and desktop
// windows of several shapes: every key, button and text a thumb and an eye can use
// (sizes in CSS px, the screen's pixels over its pixel ratio), all of it inside the
// screen's safe area, and a turn of the screen while a name is typed keeping the name,
// the keyboard's slide and the table as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "glue/Gen.h"
#include "platform/camera.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/renderer.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "tests/harness/Harness.h"
#include "tests/harness/ScreenSizes.h"
#include "tests/highscores/Screen.h"

namespace {

using hstest::Screen;

using Size = harness::ScreenSize;
using harness::kSidewaysNotch;
using harness::kUprightNotch;

// The rectangle on screen (pixels, y up) that the points cover.
struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    void Add(eng::Vec3 p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};

// A key's top face as the player sees it.
Box KeyOnScreen(const eng::GameObject& key) {
    const auto* collider = key.GetComponent<eng::BoxCollider>();
    const eng::Camera* camera = eng::Camera::main();
    Box b;
    for (float sx : {-0.5f, 0.5f})
        for (float sz : {-0.5f, 0.5f}) {
            const eng::Vec3 local =
                collider->center +
                eng::Vec3{collider->size.x * sx, collider->size.y / 2, collider->size.z * sz};
            b.Add(camera->WorldToScreenPoint(key.transform().TransformPoint(local)));
        }
    return b;
}

// A flat label's type size on screen: its line height down the key, in pixels.
float LabelOnScreen(const eng::TextLabel& label) {
    const eng::Camera* camera = eng::Camera::main();
    const eng::Transform& t = label.gameObject().transform();
    const eng::Vec3 a = camera->WorldToScreenPoint(t.TransformPoint({0, -label.size / 2, 0}));
    const eng::Vec3 b = camera->WorldToScreenPoint(t.TransformPoint({0, label.size / 2, 0}));
    return std::hypot(a.x - b.x, a.y - b.y);
}

class ShapesTest : public ::testing::TestWithParam<Size> {
  protected:
    // The live, shown objects with a component of that type.
    template <class T>
    std::vector<eng::GameObject*> Shown() {
        std::vector<eng::GameObject*> out;
        for (const auto& o : h.engine().objects())
            if (!o->destroyed() && o->activeInHierarchy() && o->GetComponent<T>())
                out.push_back(o.get());
        return out;
    }

    ShapesTest() : h(GetParam().width, GetParam().height) {
        h.backend().SetSafeArea(GetParam().safe);
    }
    float Css(float pixels) const { return pixels / GetParam().ratio; }

    // The screen's safe rectangle in pixels, y up.
    eng::Rect Safe() const {
        const eng::ScreenInsets& s = GetParam().safe;
        return {s.left, s.bottom, static_cast<float>(GetParam().width) - s.left - s.right,
                static_cast<float>(GetParam().height) - s.top - s.bottom};
    }
    void ExpectInside(const Box& b, const std::string& what) const {
        const eng::Rect s = Safe();
        EXPECT_GE(b.x0, s.x - 0.5f) << what;
        EXPECT_GE(b.y0, s.y - 0.5f) << what;
        EXPECT_LE(b.x1, s.xMax() + 0.5f) << what;
        EXPECT_LE(b.y1, s.yMax() + 0.5f) << what;
    }
    void ExpectInside(const eng::Rect& r, const std::string& what) const {
        Box b;
        b.Add({r.x, r.y, 0});
        b.Add({r.xMax(), r.yMax(), 0});
        ExpectInside(b, what);
    }

    // Every key of the keyboard at rest: the letter keys at least keyW x keyH CSS px,
    // every legend and caption at least 11 CSS px, all inside the safe area.
    void CheckKeyboard() {
        const Size& p = GetParam();
        float minW = 1e9f, minH = 1e9f, minType = 1e9f;
        for (eng::Transform* child : screen.keyboard()->transform().children()) {
            eng::GameObject& o = child->gameObject();
            if (o.name.starts_with("Key ")) {
                const Box b = KeyOnScreen(o);
                minW = std::min(minW, Css(b.width()));
                minH = std::min(minH, Css(b.height()));
                ExpectInside(b, o.name);
            }
        }
        for (eng::GameObject* o : Shown<eng::TextLabel>())
            minType = std::min(minType, Css(LabelOnScreen(*o->GetComponent<eng::TextLabel>())));
        if (p.phone) {
            EXPECT_GE(minW, p.shape == ScreenShape::TALL ? 34 : 44) << "key width";
            EXPECT_GE(minH, 44) << "key height";
        }
        EXPECT_GE(minType, 11) << "the smallest legend";
        std::cout << p.what << ": keys " << minW << " x " << minH << ", type " << minType << "\n";
    }

    // Every shown button of the canvas at least 44 CSS px both ways on a phone, every
    // shown label's type at least 11 CSS px, all inside the safe area.
    void CheckCanvas() {
        const Size& p = GetParam();
        float minButton = 1e9f, minType = 1e9f;
        for (eng::GameObject* o : Shown<eng::ui::Button>()) {
            const eng::Rect r = o->GetComponent<eng::ui::Widget>()->ScreenRect();
            minButton = std::min({minButton, Css(r.width), Css(r.height)});
            ExpectInside(r, o->name);
        }
        for (eng::GameObject* o : Shown<eng::ui::Label>()) {
            const auto* label = o->GetComponent<eng::ui::Label>();
            if (label->shownText().empty()) continue;
            const eng::Rect r = label->ScreenRect();
            minType = std::min(minType, Css(label->fontSize * r.height / label->size.y));
            ExpectInside(r, o->name);
        }
        if (p.phone) {
            EXPECT_GE(minButton, 44) << "the smallest button";
        }
        EXPECT_GE(minType, 11) << "the smallest text";
        std::cout << p.what << ": buttons " << minButton << ", type " << minType << "\n";
    }

    // The keyboard's outline on screen: the box round its base's corners.
    Box KeyboardOnScreen() {
        Box b;
        eng::Transform* base = screen.keyboard()->transform().Find("KeyboardBase");
        const auto* mesh = base ? base->gameObject().GetComponent<eng::MeshRenderer>() : nullptr;
        if (!mesh || !mesh->mesh) return b;
        for (const eng::Vec3& v : mesh->mesh->vertices)
            b.Add(eng::Camera::main()->WorldToScreenPoint(base->TransformPoint(v)));
        return b;
    }
    // A canvas label's text as drawn on screen: as wide as the face measures it.
    static Box TextOnScreen(const eng::ui::Label& label) {
        const eng::Rect r = label.ScreenRect();
        const float k = r.width / label.size.x;
        const float w = eng::Font::Default()->MeasureText(label.shownText(), label.fontSize) * k;
        const float x = label.align == eng::ui::TextAlign::Center ? r.center().x - w / 2
                        : label.align == eng::ui::TextAlign::Left
                            ? r.x + label.padding * k
                            : r.xMax() - label.padding * k - w;
        Box b;
        b.Add({x, r.y, 0});
        b.Add({x + w, r.yMax(), 0});
        return b;
    }

    harness::Harness h;
    Screen screen{h};
};

// Offline while a name is typed: the status says so beside the keyboard, clear of it,
// whole and readable, and the table's own note comes back with the table.
TEST_P(ShapesTest, TheOfflineLineStandsClearOfTheKeyboard) {
    screen.Open(4200);
    ASSERT_TRUE(screen.WaitKeyboardUp());
    HighScoresView* v = screen.view();
    ASSERT_TRUE(h.StepUntil([&] { return v->StatusLabel->text() == "Offline"; }, 120));
    EXPECT_EQ(v->StatusDetail->text(), HighScoresView::kOfflineKeyboardDetail);
    const Box keyboard = KeyboardOnScreen();
    ASSERT_GT(keyboard.width(), 0);
    for (const eng::ui::Label* label : {v->StatusLabel.get(), v->StatusDetail.get()}) {
        const std::string what = label->text();
        EXPECT_EQ(label->shownText(), label->text()) << "cut short";
        const Box text = TextOnScreen(*label);
        const bool apart = text.x1 <= keyboard.x0 || text.x0 >= keyboard.x1 ||
                           text.y1 <= keyboard.y0 || text.y0 >= keyboard.y1;
        EXPECT_TRUE(apart) << what << " over the keyboard: text x " << text.x0 << ".." << text.x1
                           << ", keyboard x " << keyboard.x0 << ".." << keyboard.x1;
        ExpectInside(text, what);
        const eng::Rect r = label->ScreenRect();
        EXPECT_GE(Css(label->fontSize * r.height / label->size.y), 11) << what;
    }
    screen.TapKey("Key done");
    ASSERT_TRUE(h.StepUntil([&] { return screen.TableShown(); }, 120));
    EXPECT_EQ(v->StatusLabel->text(), "Offline");
    EXPECT_EQ(v->StatusDetail->text(), "No table received yet");
    EXPECT_EQ(v->StatusLabel->transform().localPosition.x, v->StatusByTable.line.x);
}

TEST_P(ShapesTest, TheKeyboardAndTheTableFitAndTakeAThumb) {
    screen.Open(4200);
    ASSERT_EQ(Gen::shape, GetParam().shape);
    ASSERT_TRUE(screen.WaitKeyboardUp());
    CheckKeyboard();
    CheckCanvas();
    screen.Type("ADA");
    EXPECT_EQ(screen.NameShown(), "ADA") << "the keys take the taps where they show";
    screen.TapKey("Key done");
    ASSERT_TRUE(h.StepUntil([&] { return screen.TableShown(); }, 120));
    h.Step(2);
    CheckCanvas();
}

// Turned while the keyboard slides in, and again while a name is typed: the name, the
// state and the slide carry on, the keys follow the new layout and take taps there, and
// the table comes back laid out for the shape it ends in.
TEST(TurnedScreen, KeepsTheTypedNameAndTheSlide) {
    harness::Harness h(390, 844);
    Screen screen{h};
    screen.Open(4200);
    ASSERT_TRUE(h.StepUntil([&] { return screen.view()->TimePassed > 0.3f; }, 60));
    const float progress = screen.view()->TimePassed;
    h.Rotate();
    h.Step();
    EXPECT_EQ(Gen::shape, ScreenShape::WIDE);
    EXPECT_EQ(screen.view()->state, HighScores::State::SHOWINGKEYBOARD);
    EXPECT_GT(screen.view()->TimePassed, progress) << "the slide went on";
    ASSERT_TRUE(screen.WaitKeyboardUp());
    EXPECT_TRUE(
        hstest::Near(screen.keyboard()->transform().position(), screen.view()->KBUpPosition))
        << "at rest where the wide layout has it";
    screen.Type("AB");
    h.Rotate();
    h.Step();
    EXPECT_EQ(Gen::shape, ScreenShape::TALL);
    EXPECT_EQ(screen.NameShown(), "AB");
    EXPECT_TRUE(
        hstest::Near(screen.keyboard()->transform().position(), screen.view()->KBUpPosition));
    screen.Type("C");
    EXPECT_EQ(screen.NameShown(), "ABC") << "the keys take taps where they now show";
    EXPECT_FALSE(screen.TableShown());
    screen.TapKey("Key done");
    ASSERT_TRUE(h.StepUntil([&] { return screen.TableShown(); }, 120));
    const eng::Rect next = eng::Find("NextButton")->GetComponent<eng::ui::Widget>()->ScreenRect();
    EXPECT_GE(next.height, 44) << "the tall layout's buttons";
    EXPECT_LE(next.xMax(), 390);
}

// A turn keeps the keyboard's highlight on its button, wherever the new layout puts it.
TEST(TurnedScreen, TheHighlightStaysOnItsButton) {
    harness::Harness h(390, 844);
    Screen screen{h};
    screen.Open(0);
    h.Step(2);
    for (int i = 0; i < 2; ++i) {
        h.backend().QueueKey(eng::Key::Tab);
        h.Step();
    }
    h.Step();
    ASSERT_TRUE(screen.Framed("GlobalButton"));
    for (int turn = 1; turn <= 2; ++turn) {
        h.Rotate();
        h.Step(2);
        EXPECT_TRUE(screen.Framed("GlobalButton")) << "after turn " << turn;
    }
}

// A restless player on a phone: taps anywhere but on Menu, now and then a turn of the
// phone, while the keyboard slides in, rests and goes; the screen stays sound in every
// shape, and done enters the game once.
class RestlessPlayer : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(RestlessPlayer, TapsAndTurnsNeverBreakTheScreen) {
    harness::Harness h(GetParam().first, GetParam().second);
    Screen screen{h};
    screen.Open(900);
    HighScoresView* v = screen.view();
    std::uint32_t seed = 777;
    auto next = [&](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    for (int i = 0; i < 300; ++i) {
        if (next(40) == 0) h.Rotate();
        const float x = next(eng::Screen::width()), y = next(eng::Screen::height());
        if (eng::GameObject* menu = eng::Find("MenuButton"); menu && menu->activeInHierarchy()) {
            const eng::Rect r = menu->GetComponent<eng::ui::Widget>()->ScreenRect();
            if (x >= r.x - 4 && x <= r.xMax() + 4 && y >= r.y - 4 && y <= r.yMax() + 4) continue;
        }
        h.Down(0, x, y);
        h.Step(1 + static_cast<int>(next(3)));
        h.Up(0, x, y);
        h.Step(1 + static_cast<int>(next(4)));
        ASSERT_EQ(eng::Scenes::activeName(), "HighScoresScene");
        ASSERT_LE(v->Player.UserName.size(), 10u);
        ASSERT_GE(v->TimePassed, 0);
        ASSERT_LE(v->TimePassed, 1);
    }
    if (!v->doneKeyPressed()) {
        ASSERT_TRUE(screen.WaitKeyboardUp() || v->Dir < 0);
        screen.TapKey("Key done");
    }
    ASSERT_TRUE(h.StepUntil([&] { return v->state == HighScores::State::IDLE; }, 120));
    int entries = 0;
    for (const Highscores_struct& e : v->LScores) entries += e.Score == 900 ? 1 : 0;
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(screen.TableShown());
}

INSTANTIATE_TEST_SUITE_P(Phones, RestlessPlayer,
                         ::testing::Values(std::pair{390, 844}, std::pair{844, 390},
                                           std::pair{1024, 1366}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

const eng::ScreenInsets kNone = harness::kNoInsets;

INSTANTIATE_TEST_SUITE_P(
    Screens, ShapesTest,
    ::testing::Values(Size{"phone upright", 390, 844, 1, ScreenShape::TALL, kNone, true},
                      Size{"phone upright at ratio 3 with a notch", 1170, 2532, 3,
                           ScreenShape::TALL, kUprightNotch, true},
                      Size{"phone sideways", 844, 390, 1, ScreenShape::WIDE, kNone, true},
                      Size{"phone sideways at ratio 3 with a notch", 2532, 1170, 3,
                           ScreenShape::WIDE, kSidewaysNotch, true},
                      Size{"tall 9:21", 360, 840, 1, ScreenShape::TALL, kNone, false},
                      Size{"tablet upright", 1024, 1366, 1, ScreenShape::TALL, kNone, false},
                      Size{"desktop 1600 x 900", 1600, 900, 1, ScreenShape::WIDE, kNone, false},
                      Size{"desktop 1280 x 800", 1280, 800, 1, ScreenShape::WIDE, kNone, false},
                      Size{"nearly square upright", 1000, 1020, 1, ScreenShape::TALL, kNone, false},
                      Size{"wide 21:9", 1680, 720, 1, ScreenShape::WIDE, kNone, false},
                      Size{"desktop 720 x 1280", 720, 1280, 1, ScreenShape::TALL, kNone, false},
                      Size{"classic 3:2", 1152, 768, 1, ScreenShape::CLASSIC, kNone, false},
                      Size{"square", 1000, 1000, 1, ScreenShape::CLASSIC, kNone, false},
                      Size{"classic 1024 x 768", 1024, 768, 1, ScreenShape::CLASSIC, kNone, false}),
    [](const auto& info) { return harness::ScreenSizeName(info.param); });

}  // namespace
