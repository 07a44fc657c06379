// What the win and bonus counters share: a value shown on a label, one registered
// holder reached through static operations, and the refusal of a second live holder.
#pragma once

#include <string>

#include "board/Score.h"
#include "glue/D.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/text.h"

template <class Derived>
class CounterPanel : public eng::Behaviour {
  public:
    int Value = 0;
    eng::Ref<eng::TextLabel> SpriteDisplay;

    static inline eng::Ref<Derived> instance;

    void OnFirstFrame() override {
        if (instance && !instance->gameObject().destroyed()) {
            D::logx("Cannot have two instances of singleton. Self destruction in 3...");
            return;
        }
        instance = static_cast<Derived*>(this);
        Value = 0;
        Show();
    }

  protected:
    // The registered holder, or null with a warning naming the operation.
    static Derived* Holder(const char* operation) {
        Derived* d = instance.get();
        if (!d)
            eng::LogConsole::Warning(std::string(Derived::kName) + "." + operation + ": no " +
                                     Derived::kName + " registered");
        return d;
    }
    static int Get(const char* operation) {
        Derived* d = Holder(operation);
        return d ? d->Value : 0;
    }
    // Value += adj, clamped at 0 from below; shows and returns the new value.
    static int Adj(const char* operation, int adj) {
        Derived* d = Holder(operation);
        if (!d) return 0;
        d->Value = AdjustCounter(d->Value, adj);
        d->Show();
        return d->Value;
    }
    // Value = val as given (no clamp); shows.
    static void Set(const char* operation, int val) {
        Derived* d = Holder(operation);
        if (!d) return;
        d->Value = val;
        d->Show();
    }
    void Show() { ShowCounter(SpriteDisplay, Value); }
};
