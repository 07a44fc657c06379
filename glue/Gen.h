// Gen: the shared services every screen reads and writes directly: screen metrics and
// the scaled GUI transform, the device class, the volumes, the pointer state and the
// highlight frame. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/lines.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/render.h"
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

class Gen {
  public:
    // The reference space all screens lay out their GUI in.
    static constexpr float NHR = 1024;
    static constexpr float NVR = 768;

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
    // Surrounds the button with a new highlight frame (an earlier frame stays).
    static void HighlightButton(const MyTexture2D& button);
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
