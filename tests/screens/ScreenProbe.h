// Test helpers for the screens: a behaviour that runs a test's code in the GUI pass,
// and conversions from GUI reference units to the screen pixels a finger lands on.
#pragma once

#include <functional>
#include <string>

#include "glue/Gen.h"
#include "platform/gui.h"
#include "platform/object.h"
#include "platform/screen.h"

namespace screenstest {

class GuiHook final : public eng::Behaviour {
  public:
    std::function<void(eng::GuiEventType)> onGui;
    void OnGui() override {
        if (onGui) onGui(eng::Gui::currentEventType());
    }
};

inline GuiHook* AddGuiHook(std::function<void(eng::GuiEventType)> f) {
    auto* hook = eng::CreateGameObject("GuiHook")->AddComponent<GuiHook>();
    hook->onGui = std::move(f);
    return hook;
}

// The screen pixel (y up) under a GUI point.
inline eng::Vec2 ToScreen(eng::Vec2 gui) {
    return {gui.x * Gen::RatioX, static_cast<float>(eng::Screen::height()) - gui.y * Gen::RatioY};
}

// The draw commands of the last repaint whose texture has that name.
inline int CountDrawn(const std::string& textureName) {
    int n = 0;
    for (const eng::GuiDrawCommand& c : eng::Gui::drawList())
        if (c.texture && c.texture->name == textureName) ++n;
    return n;
}

}  // namespace screenstest
