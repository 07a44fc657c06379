// A behaviour that writes each engine step it receives into a shared journal, so a
// test can read back the order in which the engine called things.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui.h"
#include "platform/object.h"

namespace enginetest {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> lines;
    return lines;
}

class Probe : public eng::Behaviour {
  public:
    std::string label = "probe";
    int order = 0;
    // Set by a scene builder before the creation step; the creation step records it.
    int configured = 0;
    int seenAtCreate = -1;
    int frames = 0;
    std::vector<std::string> messages;

    void OnCreate() override {
        seenAtCreate = configured;
        Note("create");
    }
    void OnFirstFrame() override { Note("first"); }
    void OnFrame() override {
        ++frames;
        Note("frame");
    }
    void OnLateFrame() override { Note("late"); }
    void OnGui() override {
        Note(std::string("gui:") + std::string(EnumName(eng::Gui::currentEventType())));
    }
    void OnDestroyed() override { Note("destroyed"); }
    void OnMessage(std::string_view name, const eng::MessageArg& arg) override {
        std::string text(name);
        if (const int* i = std::get_if<int>(&arg)) text += "=" + std::to_string(*i);
        messages.push_back(text);
    }
    int ExecutionOrder() const override { return order; }

    void Note(const std::string& what) { Journal().push_back(label + ":" + what); }
};

// Runs what a test gives it in its steps.
class Hook : public eng::Behaviour {
  public:
    std::function<void()> onFrame;
    std::function<void()> onLateFrame;
    int order = 0;

    void OnFrame() override {
        if (onFrame) onFrame();
    }
    void OnLateFrame() override {
        if (onLateFrame) onLateFrame();
    }
    int ExecutionOrder() const override { return order; }
};

// The journal entries that start with the prefix, in order.
inline std::vector<std::string> JournalOf(std::string_view prefix) {
    std::vector<std::string> out;
    for (const std::string& line : Journal())
        if (line.starts_with(prefix)) out.push_back(line);
    return out;
}

}  // namespace enginetest
