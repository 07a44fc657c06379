#include "board/Score.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>

#include "glue/D.h"
#include "glue/GameRecord.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "prefs/VaultKeys.h"
#include "prefs/VaultStore.h"

eng::Ref<Score> Score::instance;

void ShowCounter(const eng::Ref<eng::TextLabel>& label, int value) {
    eng::TextLabel* l = label.get();
    if (!l) return;
    l->text = std::to_string(value);
    l->Commit();
}

int AdjustCounter(int value, int adj) {
    // Added in 64 bits, where two ints cannot overflow. A value of 30 with -50 gives -20 and is
    // held at 0; the largest int plus 1 stays the largest int.
    const std::int64_t sum = std::int64_t{value} + adj;
    const std::int64_t high = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp<std::int64_t>(sum, 0, high));
}

Score* Score::Holder(std::string_view operation) {
    Score* s = instance.get();
    if (!s)
        eng::LogConsole::Warning(std::string("Score.") + std::string(operation) +
                                 ": no score holder registered");
    return s;
}

int Score::ScoreAdj(int adj) {
    Score* s = Holder("ScoreAdj");
    if (!s) return 0;
    s->Value = AdjustCounter(s->Value, adj);
    s->Notify();
    return s->Value;
}

void Score::Setscore(int val) {
    Score* s = Holder("Setscore");
    if (!s) return;
    s->Value = val;
    s->Notify();
}

int Score::Getscore() {
    Score* s = Holder("Getscore");
    return s ? s->Value : 0;
}

Score* Score::Instance() {
    return instance.get();
}

void Score::Notify() const {
    // Without a main camera the change is stored but not announced.
    if (eng::Camera* camera = eng::Camera::main())
        camera->gameObject().BroadcastMessage("ScoreChanged", Value);
}

void Score::OnFirstFrame() {
    // Every holder is kept across loads, and a copy in the game scene registers anew at
    // each load of it: the one it replaces would otherwise linger for the rest of the
    // process, one more for every game played. The newcomer carries on alone.
    Score* previous = instance.get();
    if (previous && previous != this && !previous->gameObject().destroyed()) {
        eng::GameObject& old = previous->gameObject();
        // The old object goes as a whole if it carries nothing but the score; otherwise just the
        // component is removed, so its other parts and children survive.
        const bool ownObject = old.components().size() == 1 && old.transform().children().empty();
        if (ownObject)
            eng::Destroy(&old);
        else
            eng::Destroy(previous);
    }
    instance = this;
    D::logx("Score Start called");
    Value = 0;
    eng::KeepAcrossLoads(&gameObject());
}

void ScorePanel::ScoreChanged(int value) {
    ShowCounter(SpriteDisplay, value);
}

void ScorePanel::OnFirstFrame() {
    // Reads the current value, because changes broadcast before this panel existed did not reach
    // it.
    ShowCounter(SpriteDisplay, Score::Getscore());
}

void ScorePanel::OnMessage(std::string_view name, const eng::MessageArg& arg) {
    if (name != "ScoreChanged") return;
    // A payload of another type yields null and is ignored.
    if (const int* value = std::get_if<int>(&arg)) ScoreChanged(*value);
}

void BestPanel::Show(int score) {
    if (GameRecord::playingBack()) {
        // Someone else's game: the watcher's best is not part of it, and the best this
        // folder would give is the watched score itself.
        if (eng::TextLabel* l = SpriteDisplay.get(); l && l->text != kNone) {
            l->text = kNone;
            l->Commit();
        }
        return;
    }
    ShowCounter(SpriteDisplay, std::max(score, VaultStore::GetInt(vault_key::kHighest, 0)));
}

void BestPanel::OnFirstFrame() {
    // Nothing to read yet: the store is keyed by the board's first frame, which may come
    // after this one, and the start of the game tells the score (and so the best) then.
}

void BestPanel::OnMessage(std::string_view name, const eng::MessageArg& arg) {
    if (name != "ScoreChanged") return;
    if (const int* value = std::get_if<int>(&arg)) Show(*value);
}
