/*
 * Keeps the win counter behind static calls that look up the registered panel, warn and give 0
 * when there is none, and otherwise change Value and redraw the label.
 */
#include "board/WinPanel.h"

#include <string>

#include "board/Score.h"
#include "glue/D.h"
#include "platform/log.h"

eng::Ref<WinPanel> WinPanel::instance;

namespace {
WinPanel* Holder(const char* operation) {
    WinPanel* w = WinPanel::instance.get();
    if (!w)
        eng::LogConsole::Warning(std::string("WinPanel.") + operation +
                                 ": no win panel registered");
    return w;
}
}  // namespace

int WinPanel::WinGet() {
    WinPanel* w = Holder("WinGet");
    return w ? w->Value : 0;
}

int WinPanel::WinAdj(int adj) {
    WinPanel* w = Holder("WinAdj");
    if (!w) return 0;
    // Uses the score's adjustment rule, so a total of 100 adjusted by -150 becomes 0.
    w->Value = AdjustCounter(w->Value, adj);
    w->Show();
    return w->Value;
}

void WinPanel::OnFirstFrame() {
    if (instance && !instance->gameObject().destroyed()) {
        D::logx("Cannot have two instances of singleton. Self destruction in 3...");
        return;
    }
    instance = this;
    Value = 0;
    Show();
}

void WinPanel::Show() {
    ShowCounter(SpriteDisplay, Value);
}
