// The high-score screen on the headless backend, opened through the real start-up with
// a handed-over score, and what a player sees and touches on it: the rows, the name
// being typed, the keys (tapped where they show on screen, through the camera) and the
// buttons.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "glue/First.h"
#include "glue/Gen.h"
#include "highscores/HighScoresView.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/lines.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "prefs/VaultStore.h"
#include "tests/harness/Harness.h"

namespace hstest {

inline int Played(std::string_view clip) {
    const auto& h = eng::AudioOut::history();
    return static_cast<int>(
        std::count_if(h.begin(), h.end(), [&](const auto& r) { return r.clip == clip; }));
}

class Screen {
  public:
    explicit Screen(harness::Harness& h) : h_(h) {}

    // Hands the score over as the game does, then runs the start-up into the screen
    // and its first frame (the start sequence).
    void Open(int currentScore, int currentScore2 = 0, const char* scene = "HighScoresScene") {
        First::SetKey();
        VaultStore::SetInt("CurrentScore", currentScore);
        VaultStore::SetInt("CurrentScore2", currentScore2);
        VaultStore::Save();
        First::startScene = scene;
        h_.Start();
        ASSERT_TRUE(h_.StepUntil([&] { return view() && view()->ServerWanted != HS::NONE; }, 200))
            << "the high-score screen did not start";
    }

    using HS = HighScores::Server;

    HighScoresView* view() const {
        eng::GameObject* o = eng::Find("HighScoresSceneRoot");
        return o ? o->GetComponent<HighScoresView>() : nullptr;
    }
    eng::GameObject* keyboard() const { return eng::Find("keyboard"); }

    // Steps until the keyboard is in view and at rest.
    bool WaitKeyboardUp() {
        return h_.StepUntil(
            [&] {
                return view()->state == HighScores::State::SHOWINGKEYBOARD &&
                       view()->TimePassed == 1 && view()->Dir > 0;
            },
            120);
    }

    // The screen point over the middle of a key's top, through the main camera.
    eng::Vec2 KeyPoint(std::string_view keyName) const {
        eng::GameObject* key = eng::Find(keyName);
        EXPECT_NE(key, nullptr) << keyName;
        if (!key) return {};
        auto* box = key->GetComponent<eng::BoxCollider>();
        const eng::Vec3 top = box->center + eng::Vec3{0, box->size.y / 2, 0};
        const eng::Vec3 s =
            eng::Camera::main()->WorldToScreenPoint(key->transform().TransformPoint(top));
        return {s.x, s.y};
    }
    void TapKey(std::string_view keyName) {
        const eng::Vec2 p = KeyPoint(keyName);
        h_.Tap(p.x, p.y);
    }
    void Type(std::string_view text) {
        for (char c : text) {
            std::string name = "Key ";
            if (c == ' ')
                name += "space";
            else
                name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            TapKey(name);
        }
    }

    // Taps the middle of a button's picture on screen.
    void TapButton(std::string_view name) {
        eng::GameObject* o = eng::Find(name);
        ASSERT_NE(o, nullptr) << name;
        const eng::Rect r = o->GetComponent<eng::ui::Widget>()->ScreenRect();
        h_.Tap(r.x + r.width / 2, r.y + r.height / 2);
    }

    std::string NameShown() const {
        eng::GameObject* o = eng::Find("PlayerNameText");
        auto* l = o ? o->GetComponent<eng::TextLabel>() : nullptr;
        return l ? l->shownText() : "<no name label>";
    }

    // What row j shows, or "hidden".
    struct RowLook {
        std::string rank, name, score, sprite;
        eng::Color colour;
        bool shown = false;
    };
    RowLook Row(int j) const {
        RowLook look;
        const HighScoresView* v = view();
        if (!v || j >= static_cast<int>(v->RowItems.size())) return look;
        eng::GameObject* o = v->RowItems[static_cast<std::size_t>(j)].get();
        ScoreRowView* r = v->RowItemsItem[static_cast<std::size_t>(j)].get();
        if (!o || !r) return look;
        look.shown = o->activeInHierarchy();
        look.rank = r->PositionLabel->shownText();
        look.name = r->NameLabel->shownText();
        look.score = r->ScoreLabel->shownText();
        look.sprite = r->NameSprite->spriteName();
        look.colour = r->NameLabel->color;
        return look;
    }
    // A button's picture on screen (pixels, y up).
    eng::Rect ButtonRect(std::string_view name) const {
        eng::GameObject* o = eng::Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->GetComponent<eng::ui::Widget>()->ScreenRect() : eng::Rect{};
    }
    // Where the highlight frame runs on screen (the middle of its stroke), or an empty
    // rectangle while there is none.
    eng::Rect FrameOnScreen() const {
        const eng::Line* line = Gen::HighlightFrame.get();
        const eng::Camera* camera = eng::Camera::main();
        if (!line || !line->active() || !line->drawn() || line->points.empty() || !camera)
            return {};
        const eng::Mat4 toWorld = line->transform().localToWorld();
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const eng::Vec3& p : line->points) {
            const eng::Vec3 q = camera->WorldToScreenPoint(toWorld.MultiplyPoint(p));
            x0 = std::min(x0, q.x);
            y0 = std::min(y0, q.y);
            x1 = std::max(x1, q.x);
            y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // The frame runs round that button.
    bool Framed(std::string_view name) const {
        const eng::Rect f = FrameOnScreen(), b = ButtonRect(name);
        return f.width > 0 && std::abs(f.x - b.x) < 1 && std::abs(f.y - b.y) < 1 &&
               std::abs(f.width - b.width) < 1 && std::abs(f.height - b.height) < 1;
    }

    bool TableShown() const {
        eng::GameObject* o = eng::Find("FrameContents");
        return o && o->activeSelf();
    }
    bool GlobeShown() const {
        const HighScoresView* v = view();
        return v && v->EarthObject && v->EarthObject->activeSelf();
    }

  private:
    harness::Harness& h_;
};

inline bool Near(eng::Vec3 a, eng::Vec3 b, float eps = 1e-4f) {
    return (a - b).Length() < eps;
}

}  // namespace hstest
