#include "glue/CanvasButtons.h"

#include "glue/Gen.h"
#include "platform/ui.h"

namespace {

// How much larger a button under the mouse stands, as the picture buttons do.
constexpr float kLit = 1.04f;

}  // namespace

void CanvasButtons::OnFrame() {
    for (const eng::Ref<eng::GameObject>& ref : buttons) {
        eng::GameObject* o = ref.get();
        if (!o) continue;
        auto* button = o->GetComponent<eng::ui::Button>();
        const auto* widget = o->GetComponent<eng::ui::Widget>();
        eng::Transform& t = o->transform();
        if (!button || !widget || !widget->visible() || !button->interactable) {
            t.localScale = {1, 1, 1};
            continue;
        }
        // Where it stands unlit, in GUI units (y down), about its centre.
        const eng::Rect lit = widget->CanvasRect();
        const float k = t.localScale.x > 0 ? t.localScale.x : 1;
        const float w = lit.width / k, h = lit.height / k;
        const eng::Vec2 c = lit.center();
        const eng::Rect r{c.x - w / 2, Gen::RefH - c.y - h / 2, w, h};
        const float s = Gen::MouseOver(r) ? kLit : 1;
        t.localScale = {s, s, 1};
        if (Gen::NoteButton(o, r)) button->Click();
    }
}
