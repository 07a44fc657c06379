// The running score of a game, and the panels that show it.
//
// The holder is kept across scene loads so it can be placed in a scene before the game;
// panels under the main camera hear every change as the message "ScoreChanged".
#pragma once

#include <string_view>

#include "platform/object.h"
#include "platform/text.h"

// The counters' display step: the label shows the value in plain decimal at once. A
// label the layout left unset is skipped.
void ShowCounter(const eng::Ref<eng::TextLabel>& label, int value);

// value + adj held to the int range (a huge adjustment saturates instead of wrapping),
// then clamped at 0 from below: the counters' adjustment rule.
int AdjustCounter(int value, int adj);

class Score final : public eng::Behaviour {
  public:
    int Value = 0;

    static eng::Ref<Score> instance;

    // Value += adj, clamped at 0 from below; notifies even when nothing changed.
    static int ScoreAdj(int adj);
    // Value = val as given (no clamp); notifies.
    static void Setscore(int val);
    static int Getscore();
    static Score* Instance();

    void OnFirstFrame() override;

  private:
    static Score* Holder(std::string_view operation);
    void Notify() const;
};

// The best score so far beside the running one: the personal best ("Highest"), or the
// running score once it is higher; kNone while a recorded game is played back. Under
// the main camera it hears "ScoreChanged" too.
class BestPanel final : public eng::Behaviour {
  public:
    static constexpr char kNone[] = "\u2013";  // an en dash
    eng::Ref<eng::TextLabel> SpriteDisplay;

    void OnFirstFrame() override;
    void OnMessage(std::string_view name, const eng::MessageArg& arg) override;

  private:
    void Show(int score);
};

class ScorePanel final : public eng::Behaviour {
  public:
    eng::Ref<eng::TextLabel> SpriteDisplay;

    void ScoreChanged(int value);

    void OnFirstFrame() override;
    void OnMessage(std::string_view name, const eng::MessageArg& arg) override;
};
