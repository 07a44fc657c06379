// A tinted picture in GUI reference units, drawn in the GUI pass or used as a button.
// Screens pair each button with a second one holding the pressed picture, which starts
// disabled and is enabled once the button has been used.
#pragma once

#include <string>

#include "platform/material.h"
#include "platform/math.h"

class MyTexture2D {
  public:
    bool enabled = true;
    eng::Rect gRect;
    eng::TextureRef tex;
    eng::Color color{1, 1, 1, 1};
    // What the report calls it as a button; the picture's name when empty.
    std::string name;

    MyTexture2D() = default;
    MyTexture2D(eng::Rect theRect, eng::TextureRef theTex, eng::Color theColor, bool isenabled);

    // Draws tex stretched into gRect with its own tint; the GUI tint is restored after.
    void Draw() const;
    // Draws, then reports a press of pointer 0 (pos in screen pixels, y up) inside
    // gRect, or of Enter or Space while the highlight frame surrounds it (Gen's
    // keyboard focus). Never reports during the layout event.
    bool Button(eng::Vec2 pos) const;
    // Draws rotated by angle degrees about the centre of gRect. The press test ignores
    // the rotation and, unlike Button, also reports during the layout event.
    bool ButtonEx(eng::Vec2 pos, float angle) const;
    // As ButtonEx draws, but a picture only: no press, no answer to the mouse or the
    // keyboard.
    void DrawRotated(float angle) const;

  private:
    bool PressedAt(eng::Vec2 pos) const;
    void Note() const;
    void DrawInto(const eng::Rect& r) const;
    // As Draw, a little larger while a mouse is over it.
    void DrawLit() const;
};
