// Gen: the shared services every screen reads and writes directly: screen metrics and
// the scaled GUI transform, the device class, the volumes, the pointer state and the
// highlight frame. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/lines.h"
#include "platform/material.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/screen.h"

class MyTexture2D;

enum class devicetype : std::int32_t {
    IPAD3 = 0,
    IPAD = 1,
    IPHONEOLD = 2,
    IPHONENEW = 3,
    IPHONENEW5 = 4,
};
std::string_view EnumName(devicetype d);

// The three shapes a screen lays itself out for, chosen from the screen's aspect
// (width / height) by Gen::ShapeFor:
//   TALL     below 1:1 (phones and tablets upright, tall windows), down to 9:21;
//   CLASSIC  from 1:1 up to (not including) 1.55:1, which holds 4:3 and 3:2;
//   WIDE     from 1.55:1 (16:10, 16:9, sideways phones, wide windows) up to 21:9.
// A screen outside 9:21 .. 21:9 gets the nearest of these, in the largest box of that
// aspect the backend can fit (the rest is letterboxed).
enum class ScreenShape : std::int32_t {
    CLASSIC = 0,
    WIDE = 1,
    TALL = 2,
};
std::string_view EnumName(ScreenShape s);

// The insets of the screen's edges that the device covers, in reference units, GUI
// orientation (top is the top of the screen). Buttons and text stay inside them.
struct SafeArea {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SafeArea&) const = default;
};

// Screen shapes and reference spaces: the contract between Gen and the screens' layouts.
//
// A scene that has a layout for more than the classic shape says which when its builder
// runs, before it places anything: Gen::SetLayouts({ScreenShape::CLASSIC,
// ScreenShape::TALL}). The declaration holds for that scene only (a new scene starts
// classic-only). Gen::Init then picks the shape:
//   - the display's shape has a layout in this scene: the game gets the whole display
//     (eng::ScreenFit::Whole), Gen::shape is that shape, and the reference space is the
//     1024 x 768 space grown along one axis to the screen's aspect, at one uniform
//     scale: RefW x RefH = 1024 x (1024 / aspect) below 4:3, (768 x aspect) x 768 from
//     4:3 on. RatioX == RatioY, pixels per reference unit; GUI_Matrix is that scale.
//     Gen::ClassicBox is the 1024 x 768 block centred in that space, for what a layout
//     keeps as the classic one places it.
//   - otherwise: the backend draws the scene in the largest 4:3 box of the display, the
//     game's screen is that box, and everything is as the classic layout always had it
//     (shape CLASSIC, RefW x RefH = 1024 x 768, RatioX = Screen_XS / 1024, RatioY =
//     Screen_YS / 768, ClassicBox = the whole space). The headless backend has no box:
//     there the classic space still covers its whole screen.
// On a 4:3 screen both ways give exactly today's classic numbers.
//
// Gen::Init runs again whenever the screen changes (the orientation check in
// Gen::Service: a turned phone, a resized window or canvas). Every Init that changes the
// shape, the reference space, the screen's size or the safe area adds one to
// Gen::LayoutSerial; a live screen keeps the serial it laid itself out for and lays
// itself out again when Gen::LayoutChanged(seen) says so (check it in the per-frame step
// or at the start of the GUI pass; the service runs before both in the same frame).
// Reference units have the GUI's orientation: origin top-left, y down, as gRect has.
class Gen {
  public:
    // The classic reference space, which the other shapes' spaces grow from.
    static constexpr float NHR = 1024;
    static constexpr float NVR = 768;

    // The shape in force and its reference space (see above).
    static ScreenShape shape;
    static float RefW;
    static float RefH;
    static eng::Rect ClassicBox;
    // The safe-area insets in reference units; zero where the device covers nothing.
    static SafeArea Safe;
    static std::uint32_t LayoutSerial;

    // The shape for a screen of that size (any positive size; see ScreenShape).
    static ScreenShape ShapeFor(float width, float height);
    // The scene being built has layouts for these shapes (CLASSIC is implied). Lays the
    // game out at once for the shape it now gets, so the builder reads the result.
    static void SetLayouts(std::initializer_list<ScreenShape> shapes);
    static bool HasLayout(ScreenShape s);
    // True once for each change of LayoutSerial since `seen`, which it updates.
    static bool LayoutChanged(std::uint32_t& seen);
    // The reference space less the safe-area insets.
    static eng::Rect SafeRect();
    // A pointer position in screen pixels (y up) as a point of the reference space (y
    // down): (x / RatioX, (Screen_YS - y) / RatioY).
    static eng::Vec2 ScreenToGui(eng::Vec2 pixels);

    static float Screen_XS;
    static float Screen_YS;
    static float RatioX;
    static float RatioY;
    static eng::Mat4 GUI_Matrix;
    static devicetype device;
    static eng::ScreenOrientation last;
    static float MUS_Volume;
    static float SFX_Volume;
    static eng::MaterialRef HighlightFrameMat;
    static eng::Vec2 Pulse;

    // Pointer state, refreshed once a frame by cursor_getpressed.
    static std::array<eng::Vec2, 2> cursor;
    static std::int32_t down;
    static std::array<bool, 2> presseddown;
    static std::array<bool, 2> pressedup;
    static bool usingmouse;

    static void Init();
    static void Service();
    static void LateService();
    static bool CheckOrientation();
    static void SetMUSVolume(int val);
    static void SetSFXVolume(int val);
    static std::int32_t cursor_getpressed();
    // Lets every pointer go of its finger (a new process state for tests).
    static void ForgetFingers();

    // The animated frame around a screen's default button.
    static eng::Ref<eng::Line> HighlightFrame;
    static std::vector<eng::Vec3> HighlightFramePoints;

    // Reference units to screen pixels, in place. z follows the vertical ratio.
    static void ScaleRect(eng::Rect& rc);
    static void ScaleVector3(eng::Vec3& v);
    // Surrounds the button with a new highlight frame (an earlier frame stays) and makes
    // it the screen's default. The same default again (the screen laid out anew after a
    // turn) keeps the button the keyboard moved the frame to.
    static void HighlightButton(const MyTexture2D& button);
    // The buttons of a screen answer the keyboard and the mouse: arrows and Tab move the
    // highlight frame among the buttons drawn last frame, Enter and Space press the one
    // it surrounds, and the pointer is a hand over any of them. The frame follows its
    // button when the screen is laid out again. Once a frame, before the screen's own
    // behaviours and its GUI pass.
    static void ServiceButtons();
    // A button drawn this frame (in the GUI pass, not its layout event, or by a
    // behaviour), known by its address, where it stands in GUI units; true when the
    // keyboard presses it.
    static bool NoteButton(const void* button, const eng::Rect& guiRect);
    // The button the keyboard moved the frame to, or null (the screen's default, if any).
    static const void* KeyFocus();
    // Where the buttons drawn last frame stand (GUI units), in reading order.
    static std::vector<eng::Rect> ShownButtons();
    // Forgets the buttons, the default and the keyboard's choice (a new scene).
    static void ForgetButtons();
    // Takes the highlight frame away with the keyboard's choice, for buttons that stop
    // being offered while their scene goes on (the game-over controls sliding off).
    static void DropHighlight();
    // A mouse is over the rectangle (GUI units).
    static bool MouseOver(const eng::Rect& guiRect);
    // A plane that exactly fills the main camera's view at that distance from it.
    static eng::GameObject* CreateBackgroundPlane(std::string_view name, eng::Transform* parent,
                                                  float depth, const eng::MaterialRef& mat,
                                                  int segments);

    // Horizontal slides of the score panels.
    static void SlideInit(eng::GameObject* obj, float startX);
    static bool Slide(eng::GameObject* obj, float destX, float speed);

    // Puts every field back to its initial value (tests run many games in one process).
    static void ResetForTesting();
};
