// A game started on the headless backend and stood on one of the menu's screens,
// reached the way a player reaches it: through the menu, with a finger.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/audio.h"
#include "platform/gui.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "screens/MenuScene.h"
#include "tests/harness/Harness.h"
#include "tests/screens/ScreenProbe.h"

namespace screenstest {

class ScreenFixture {
  public:
    explicit ScreenFixture(int width = 1024, int height = 768) : h(width, height) {}

    // Runs the start-up until the menu has drawn once; false if it never stood.
    bool StartMenu() {
        h.Start();
        if (!h.StepUntil([] { return eng::Find("MenuRoot") != nullptr; }, 60)) return false;
        h.Step();
        menu = eng::Find("MenuRoot")->GetComponent<MenuScene>();
        return menu != nullptr;
    }
    // Taps the menu button and steps until the scene stands and has drawn once.
    template <class T>
    T* Open(const MyTexture2D& button, const std::string& scene, const std::string& root) {
        TapGui(button.gRect.center());
        if (!h.StepUntil([&] { return eng::Scenes::activeName() == scene; }, 40)) return nullptr;
        h.Step();
        eng::GameObject* obj = eng::Find(root);
        return obj ? obj->GetComponent<T>() : nullptr;
    }
    bool BackOnTheMenu() {
        return h.StepUntil([] { return eng::Find("MenuRoot") != nullptr; }, 45);
    }

    void TapGui(eng::Vec2 gui) {
        const eng::Vec2 p = ToScreen(gui);
        h.Tap(p.x, p.y);
    }
    // Finger 0 down at a GUI point, moved to another in `steps` frames, lifted there.
    void DragGui(eng::Vec2 from, eng::Vec2 to, int steps = 8) {
        const eng::Vec2 a = ToScreen(from), b = ToScreen(to);
        DragPixels(a, b, steps);
    }
    void DragPixels(eng::Vec2 a, eng::Vec2 b, int steps = 8) {
        h.Down(0, a.x, a.y);
        h.Step();
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            h.Move(0, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
            h.Step();
        }
        h.Up(0, b.x, b.y);
        h.Step();
    }

    // The messages of the log that start with the prefix, in order.
    std::vector<std::string> MessagesStarting(std::string_view prefix) const {
        std::vector<std::string> out;
        for (const std::string& m : h.messages())
            if (m.starts_with(prefix)) out.push_back(m);
        return out;
    }

    static int Plays(std::string_view clip) {
        int n = 0;
        for (const auto& r : eng::AudioOut::history())
            if (r.clip == clip) ++n;
        return n;
    }

    // The last repaint's commands drawing the texture of that name.
    static std::vector<eng::GuiDrawCommand> Drawn(const std::string& texture) {
        std::vector<eng::GuiDrawCommand> out;
        for (const eng::GuiDrawCommand& c : eng::Gui::drawList())
            if (c.texture && c.texture->name == texture) out.push_back(c);
        return out;
    }

    harness::Harness h;
    MenuScene* menu = nullptr;
};

}  // namespace screenstest
