/*
 * Keeps a bonus counter behind static calls that reach the one panel registered in instance.
 * OnFirstFrame does the registering, so until it has run Holder logs a warning, reads give 0 and
 * changes are dropped. Each change also refreshes the label.
 */
#include "board/BonusPanel.h"

#include <string>

#include "board/Score.h"
#include "glue/D.h"
#include "platform/log.h"

eng::Ref<BonusPanel> BonusPanel::instance;

namespace {
BonusPanel* Holder(const char* operation) {
    BonusPanel* b = BonusPanel::instance.get();
    if (!b)
        eng::LogConsole::Warning(std::string("BonusPanel.") + operation +
                                 ": no bonus panel registered");
    return b;
}
}  // namespace

int BonusPanel::BonusGet() {
    BonusPanel* b = Holder("BonusGet");
    return b ? b->Value : 0;
}

int BonusPanel::BonusAdj(int adj) {
    BonusPanel* b = Holder("BonusAdj");
    if (!b) return 0;
    b->Value = AdjustCounter(b->Value, adj);
    b->Show();
    return b->Value;
}

void BonusPanel::BonusSet(int val) {
    BonusPanel* b = Holder("BonusSet");
    if (!b) return;
    b->Value = val;
    b->Show();
}

void BonusPanel::OnFirstFrame() {
    // A destroyed holder may be replaced, but while one is live a later panel leaves without
    // registering.
    if (instance && !instance->gameObject().destroyed()) {
        D::logx("Cannot have two instances of singleton. Self destruction in 3...");
        return;
    }
    instance = this;
    Value = 0;
    Show();
}

void BonusPanel::Show() {
    ShowCounter(SpriteDisplay, Value);
}
