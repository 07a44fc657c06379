// The immediate-mode GUI pass: each frame every behaviour's GUI step runs twice, once
// for the layout event and once for the repaint event.
#pragma once

#include <string_view>

namespace eng {

enum class GuiEventType { None, Layout, Repaint };
std::string_view EnumName(GuiEventType t);

namespace Gui {
// The event being handled; None outside the GUI pass.
GuiEventType currentEventType();
}  // namespace Gui

}  // namespace eng
