/*
 * Keeps the number of lives in one registered component that static functions reach through a
 * shared reference. OnFirstFrame registers the component and fills it; before that the calls log a
 * warning and return 0 or do nothing. A change is written to the label at once.
 */
#include "board/Lives.h"

#include <string>

#include "board/Score.h"
#include "platform/log.h"

eng::Ref<Lives> Lives::instance;
int Lives::MaxLives = Lives::MAXLIVES;

namespace {
Lives* Holder(const char* operation) {
    Lives* l = Lives::instance.get();
    if (!l)
        eng::LogConsole::Warning(std::string("Lives.") + operation +
                                 ": no lives holder registered");
    return l;
}
}  // namespace

int Lives::LivesGet() {
    Lives* l = Holder("LivesGet");
    return l ? l->Value : 0;
}

int Lives::LivesAdj(int adj) {
    Lives* l = Holder("LivesAdj");
    if (!l) return 0;
    l->Value = AdjustCounter(l->Value, adj);
    l->Show();
    return l->Value;
}

void Lives::LivesSetMaximum() {
    Lives* l = Holder("LivesSetMaximum");
    if (!l) return;
    l->Value = MaxLives;
    l->Show();
}

Lives* Lives::Instance() {
    return instance.get();
}

void Lives::OnFirstFrame() {
    instance = this;
    // Resets the shared maximum too, so a value changed during an earlier game does not carry
    // over.
    MaxLives = MAXLIVES;
    Value = MaxLives;
    Show();
}

void Lives::Show() {
    ShowCounter(LivesDisplay, Value);
}
