// The immediate-mode GUI pass. Each frame every behaviour's GUI step runs twice: once
// for the layout event and once for the repaint event. Drawing calls made during the
// repaint event go into the frame's draw list, which the renderer draws over the scene
// (and tests read); during the layout event they only take part in hit tests.
//
// Rectangles are in GUI space (origin top-left, y down), transformed by the GUI matrix
// into screen pixels.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/material.h"
#include "platform/math.h"

namespace eng {

enum class GuiEventType { None, Layout, Repaint };
std::string_view EnumName(GuiEventType t);

// How a box, label or slider part looks.
struct GuiStyle {
    TextureRef background;
    Color textColor{1, 1, 1, 1};
    float fontSize = 24;  // GUI units
    bool centred = true;
    float fixedWidth = 0;  // a slider thumb's width; 0 uses the rectangle's height
};

struct GuiSkin {
    GuiStyle box;
    GuiStyle label;
    GuiStyle sliderTrack;
    GuiStyle sliderThumb;
    // Styles a screen asks for by name ("musicSlider", ...).
    struct Named {
        std::string name;
        GuiStyle style;
    };
    std::vector<Named> customStyles;

    // The named style; the box style (and one warning on the log console per name)
    // when the skin has none of that name.
    const GuiStyle& GetStyle(std::string_view name) const;
};
using GuiSkinRef = std::shared_ptr<const GuiSkin>;

struct GuiDrawCommand {
    enum class Kind { Texture, Box, Label };
    Kind kind = Kind::Texture;
    Rect rect;
    Mat4 matrix;
    Color color;
    int depth = 0;
    TextureRef texture;
    std::string text;
    GuiStyle style;
};

// A button drawn in the repaint event: its name and its rectangle in screen pixels
// (origin top-left, y down), the GUI matrix applied.
struct GuiButton {
    std::string name;
    Rect rect;
};

namespace Gui {
// The event being handled; None outside the GUI pass.
GuiEventType currentEventType();

Mat4 matrix();
void SetMatrix(const Mat4& m);
// Rotates the GUI matrix by angle degrees about a point in screen pixels.
void RotateAroundPivot(float angleDegrees, Vec2 pivot);
Color color();
void SetColor(Color c);
// Lower depths draw in front; among equal depths, later calls draw in front.
int depth();
void SetDepth(int d);
GuiSkinRef skin();
void SetSkin(GuiSkinRef s);

void DrawTexture(const Rect& r, const TextureRef& texture);
void Box(const Rect& r, std::string_view text);
void Label(const Rect& r, std::string_view text);
// A horizontal slider drawn as a track filling r and a thumb riding on it (as wide as
// the thumb style's fixedWidth, else as r is high). Finger 0, or the mouse when no
// finger is down, pressed on it drags the thumb: pressed on the thumb, the thumb keeps
// its place under the pointer; pressed on the bare track, the thumb's centre comes to
// the pointer. Returns the value in [left, right] (the given value, clamped, unless the
// thumb is being dragged). Sliders are told apart by their order in the pass.
float HorizontalSlider(const Rect& r, float value, float left, float right);
float HorizontalSlider(const Rect& r, float value, float left, float right, const GuiStyle& track,
                       const GuiStyle& thumb);

// The commands of the last repaint event, in call order (the renderer sorts by depth).
const std::vector<GuiDrawCommand>& drawList();
// A button of the screen's, as it is drawn in the repaint event (other events ignore it):
// the report and tests find buttons by name.
void NoteButton(std::string_view name, const Rect& r);
// The buttons of the last repaint event, in call order.
const std::vector<GuiButton>& buttons();
}  // namespace Gui

namespace detail {
// Called by the engine around the GUI pass.
void GuiBeginPass(GuiEventType event);
void GuiEndPass();
}  // namespace detail

}  // namespace eng
