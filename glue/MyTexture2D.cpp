#include "glue/MyTexture2D.h"

#include <utility>

#include "glue/Gen.h"
#include "platform/gui.h"
#include "platform/screen.h"

MyTexture2D::MyTexture2D(eng::Rect theRect, eng::TextureRef theTex, eng::Color theColor,
                         bool isenabled)
    : enabled(isenabled), gRect(theRect), tex(std::move(theTex)), color(theColor) {}

void MyTexture2D::Draw() const {
    if (!enabled) return;
    DrawInto(gRect);
}

void MyTexture2D::DrawInto(const eng::Rect& r) const {
    const eng::Color saved = eng::Gui::color();
    eng::Gui::SetColor(color);
    eng::Gui::DrawTexture(r, tex);
    eng::Gui::SetColor(saved);
}

void MyTexture2D::DrawLit() const {
    if (!Gen::MouseOver(gRect)) {
        DrawInto(gRect);
        return;
    }
    // Under the mouse the button stands a little forward, so it answers before the press.
    constexpr float kGrowth = 0.04f;
    const float gx = gRect.width * kGrowth, gy = gRect.height * kGrowth;
    DrawInto({gRect.x - gx, gRect.y - gy, gRect.width + 2 * gx, gRect.height + 2 * gy});
}

bool MyTexture2D::PressedAt(eng::Vec2 pos) const {
    if (!Gen::presseddown[0]) return false;
    // The screen height is read now: the screen may have turned since Gen::Init.
    const float screenHeight = static_cast<float>(eng::Screen::height());
    // Brings the pixel position into gRect's units and flips y. On a 2048 x 1536 screen with
    // ratios of 2, a press at (400, 1336) becomes (200, 100).
    const eng::Vec2 gui{pos.x / Gen::RatioX, (screenHeight - pos.y) / Gen::RatioY};
    return gRect.Contains(gui);
}

void MyTexture2D::Note() const {
    static const std::string kNone;
    eng::Gui::NoteButton(!name.empty() ? name : tex ? tex->name : kNone, gRect);
}

bool MyTexture2D::Button(eng::Vec2 pos) const {
    if (!enabled) return false;
    DrawLit();
    Note();
    if (eng::Gui::currentEventType() == eng::GuiEventType::Layout) return false;
    const bool byKey = Gen::NoteButton(this, gRect);
    return PressedAt(pos) || byKey;
}

void MyTexture2D::DrawRotated(float angle) const {
    if (!enabled) return;
    const eng::Mat4 saved = eng::Gui::matrix();
    const eng::Vec2 centre = gRect.center();
    eng::Gui::RotateAroundPivot(angle, {centre.x * Gen::RatioX, centre.y * Gen::RatioY});
    Draw();
    eng::Gui::SetMatrix(saved);
}

bool MyTexture2D::ButtonEx(eng::Vec2 pos, float angle) const {
    if (!enabled) return false;
    const eng::Mat4 saved = eng::Gui::matrix();
    const eng::Vec2 centre = gRect.center();
    eng::Gui::RotateAroundPivot(angle, {centre.x * Gen::RatioX, centre.y * Gen::RatioY});
    DrawLit();
    Note();
    eng::Gui::SetMatrix(saved);
    const bool byKey =
        eng::Gui::currentEventType() != eng::GuiEventType::Layout && Gen::NoteButton(this, gRect);
    return PressedAt(pos) || byKey;
}
