/*
 * Checks its key each frame and passes a fresh press on as a click.
 */
#include "glue/KeyButton.h"

#include "platform/ui.h"

void KeyButton::OnFrame() {
    if (!eng::Input::GetKeyDown(key)) return;
    const auto* button = gameObject().GetComponent<eng::ui::Button>();
    if (button && button->interactable && gameObject().activeInHierarchy()) button->Click();
}
