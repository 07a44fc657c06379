// The keyboard's way to a screen's button: when the key goes down, the ui::Button on the
// same object is pressed, as a touch on it would, while the button is shown and can be
// pressed.
#pragma once

#include "platform/input.h"
#include "platform/object.h"

class KeyButton final : public eng::Behaviour {
  public:
    eng::Key key = eng::Key::Escape;

    void OnFrame() override;
};
