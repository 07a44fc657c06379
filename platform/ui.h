// The UI widget kit: rectangles on a canvas drawn over the scene's cameras, before the
// GUI pass. A canvas maps its reference units (origin bottom-left, y up) onto the whole
// screen; widgets are the objects below it, placed by their transforms in those units.
//
//     Label: a line of text, cut to fit its width (never drawn past its rectangle).
//     Image: a sprite from an atlas, picked by name, stretched over the rectangle.
//     Widget: a bare rectangle (a frame to size rows by, a button's area).
//     Button: calls its handler when a touch begins inside its widget.
//
// Everything is plain state: tests read what would be drawn (the fitted text, the sprite
// name, the colour, the rectangle on screen) without a renderer.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/renderer.h"
#include "platform/sprites.h"

namespace eng::ui {

// The root of a tree of widgets, stretched over the screen.
class Canvas final : public Component {
  public:
    Vec2 referenceSize{1024, 768};
};

class Widget : public Renderer {
  public:
    // Width and height in canvas units, about the object's origin.
    Vec2 size{100, 30};
    Vec2 pivot{0.5f, 0.5f};
    Color color{1, 1, 1, 1};

    float localWidth() const { return size.x; }
    float localHeight() const { return size.y; }

    // The canvas this widget is drawn on (the nearest above it), or null.
    const Canvas* canvas() const;
    // The rectangle in screen pixels (origin bottom-left, y up) as x, y of the lower-left
    // corner, width and height. Empty without a canvas.
    Rect ScreenRect() const;
    // The same corners in canvas units.
    Rect CanvasRect() const;
};

enum class TextAlign { Left, Center, Right };

class Label final : public Widget {
  public:
    float fontSize = 24;  // canvas units from ascent to descent
    TextAlign align = TextAlign::Center;
    bool bold = false;
    // Room left free at both ends, in canvas units.
    float padding = 6;

    void SetText(std::string_view text);
    const std::string& text() const { return text_; }
    // What is drawn: the text as UTF-8 (a broken byte shows as the replacement mark),
    // cut at a whole character and ended with an ellipsis when it is wider than the
    // label. Measured with the game's face at fontSize.
    const std::string& shownText() const;

  private:
    std::string text_;
    mutable std::string shown_;
    mutable bool fitted_ = false;
    mutable float fittedWidth_ = -1, fittedSize_ = -1;
    mutable bool fittedBold_ = false;
};

class Image final : public Widget {
  public:
    SpriteCollectionRef atlas;
    // Canvas units of each corner kept unstretched, taken from the outer 24/64 of the
    // picture on each side (0 stretches the whole picture).
    float sliceCorner = 0;

    // Picks the atlas's sprite of that name; an unknown name keeps the current one and
    // logs one warning.
    void SetSprite(std::string_view name);
    const std::string& spriteName() const { return sprite_; }
    // The picked face, or null.
    const SpriteFace* face() const;

  private:
    std::string sprite_;
};

// Calls onClick when a touch (the mouse is touch 0 on the desktop) begins inside the
// widget on its object while the widget is visible and the button is interactable.
class Button final : public Behaviour {
  public:
    std::function<void()> onClick;
    bool interactable = true;

    void OnFrame() override;
    // Runs the handler as a press would.
    void Click() const;
};

// A behaviour that can be copied along with its object by Clone.
class Cloneable {
  public:
    virtual ~Cloneable() = default;
    // Adds this behaviour's copy to the copied object, whose children already stand.
    virtual void CloneInto(GameObject& copy) const = 0;
};

// Copies the object and everything below it under the parent, keeping local positions,
// rotations, scales, names, layers and active flags: the widget kit's own components
// and the behaviours that are Cloneable (a button's handler is copied as it is).
GameObject* Clone(const GameObject& original, Transform* parent);

}  // namespace eng::ui
