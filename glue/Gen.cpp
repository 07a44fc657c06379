#include "glue/Gen.h"

#include <string>

#include "glue/D.h"
#include "glue/First.h"
#include "glue/PrefKeys.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/time.h"

float Gen::Screen_XS = 0;
float Gen::Screen_YS = 0;
float Gen::RatioX = 1;
float Gen::RatioY = 1;
eng::Mat4 Gen::GUI_Matrix = eng::Mat4::Identity();
devicetype Gen::device = devicetype::IPAD3;
eng::ScreenOrientation Gen::last = eng::ScreenOrientation::Unknown;
float Gen::MUS_Volume = 0;
float Gen::SFX_Volume = 0;
eng::MaterialRef Gen::HighlightFrameMat;
eng::Vec2 Gen::Pulse{0, 0};
ScreenShape Gen::shape = ScreenShape::CLASSIC;
float Gen::RefW = Gen::NHR;
float Gen::RefH = Gen::NVR;
eng::Rect Gen::ClassicBox{0, 0, Gen::NHR, Gen::NVR};
SafeArea Gen::Safe{};
std::uint32_t Gen::LayoutSerial = 0;

namespace {

// The scene that declared its layouts, and which (bit i: ScreenShape i).
std::string layoutScene;
unsigned layoutMask = 1u << static_cast<int>(ScreenShape::CLASSIC);

constexpr unsigned Bit(ScreenShape s) {
    return 1u << static_cast<unsigned>(s);
}

// Whether the active scene lays itself out for a display of this shape, so that it gets
// the whole display. A scene that declared nothing has only the classic space, boxed.
bool WholeFor(ScreenShape natural) {
    return layoutScene == eng::Scenes::activeName() && (layoutMask & Bit(natural)) != 0;
}

void Measure();

}  // namespace

std::string_view EnumName(ScreenShape s) {
    switch (s) {
        case ScreenShape::CLASSIC:
            return "CLASSIC";
        case ScreenShape::WIDE:
            return "WIDE";
        case ScreenShape::TALL:
            return "TALL";
    }
    return "CLASSIC";
}

ScreenShape Gen::ShapeFor(float width, float height) {
    if (width <= 0 || height <= 0) return ScreenShape::CLASSIC;
    const float aspect = width / height;
    if (aspect < 1.0f) return ScreenShape::TALL;
    if (aspect < 1.55f) return ScreenShape::CLASSIC;
    return ScreenShape::WIDE;
}

void Gen::SetLayouts(std::initializer_list<ScreenShape> shapes) {
    unsigned mask = Bit(ScreenShape::CLASSIC);
    for (ScreenShape s : shapes) mask |= Bit(s);
    const bool same = layoutScene == eng::Scenes::activeName() && layoutMask == mask;
    layoutScene = eng::Scenes::activeName();
    layoutMask = mask;
    if (same) return;
    // Only a change of what the game gets needs a new layout; a classic-only scene on a
    // classic screen must not log the start-up lines again.
    const ScreenShape natural = ShapeFor(static_cast<float>(eng::Screen::displayWidth()),
                                         static_cast<float>(eng::Screen::displayHeight()));
    const eng::ScreenFit want = WholeFor(natural) ? eng::ScreenFit::Whole : eng::ScreenFit::Classic;
    // Before the first Init (the start-up scene) only the picture's fit is set: nothing
    // of Gen is measured until the start-up does it.
    if (Screen_XS == 0 && Screen_YS == 0) {
        eng::Screen::SetFit(want);
        return;
    }
    if (want != eng::Screen::fit() || (want == eng::ScreenFit::Whole && natural != shape))
        Measure();
}

bool Gen::HasLayout(ScreenShape s) {
    if (s == ScreenShape::CLASSIC) return true;
    return layoutScene == eng::Scenes::activeName() && (layoutMask & Bit(s)) != 0;
}

bool Gen::LayoutChanged(std::uint32_t& seen) {
    if (seen == LayoutSerial) return false;
    seen = LayoutSerial;
    return true;
}

eng::Rect Gen::SafeRect() {
    return {Safe.left, Safe.top, RefW - Safe.left - Safe.right, RefH - Safe.top - Safe.bottom};
}

eng::Vec2 Gen::ScreenToGui(eng::Vec2 pixels) {
    return {pixels.x / RatioX, (static_cast<float>(eng::Screen::height()) - pixels.y) / RatioY};
}

std::string_view EnumName(devicetype d) {
    switch (d) {
        case devicetype::IPAD3:
            return "IPAD3";
        case devicetype::IPAD:
            return "IPAD";
        case devicetype::IPHONEOLD:
            return "IPHONEOLD";
        case devicetype::IPHONENEW:
            return "IPHONENEW";
        case devicetype::IPHONENEW5:
            return "IPHONENEW5";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer; the text
    // agrees with Classify's own fallback.
    return "IPHONEOLD";
}

namespace {

// Matches exact pixel sizes against either side, so portrait and landscape give the same class.
// The first matching row wins: 960 x 640 gives IPHONENEW, while 1334 x 750 matches no row and
// falls through to IPHONEOLD.
devicetype Classify(int width, int height) {
    struct Row {
        int size;
        devicetype device;
    };
    static constexpr Row kRows[] = {
        {2048, devicetype::IPAD3},
        {1024, devicetype::IPAD},
        {960, devicetype::IPHONENEW},
        {1136, devicetype::IPHONENEW5},
    };
    for (const Row& r : kRows)
        if (r.size == width || r.size == height) return r.device;
    return devicetype::IPHONEOLD;
}

// Picks the fit for the display and the scene's layouts, then the shape and the
// reference space of the screen the game gets.
void LayOut() {
    const ScreenShape natural = Gen::ShapeFor(static_cast<float>(eng::Screen::displayWidth()),
                                              static_cast<float>(eng::Screen::displayHeight()));
    const bool whole = WholeFor(natural);
    eng::Screen::SetFit(whole ? eng::ScreenFit::Whole : eng::ScreenFit::Classic);
    const float w = static_cast<float>(eng::Screen::width());
    const float h = static_cast<float>(eng::Screen::height());
    if (!whole || w <= 0 || h <= 0) {
        Gen::shape = ScreenShape::CLASSIC;
        Gen::RefW = Gen::NHR;
        Gen::RefH = Gen::NVR;
        Gen::RatioX = w / Gen::NHR;
        Gen::RatioY = h / Gen::NVR;
        Gen::ClassicBox = {0, 0, Gen::NHR, Gen::NVR};
        return;
    }
    Gen::shape = Gen::ShapeFor(w, h);
    if (w * 3 >= h * 4) {
        Gen::RefH = Gen::NVR;
        Gen::RefW = Gen::NVR * w / h;
        Gen::RatioX = Gen::RatioY = h / Gen::NVR;
    } else {
        Gen::RefW = Gen::NHR;
        Gen::RefH = Gen::NHR * h / w;
        Gen::RatioX = Gen::RatioY = w / Gen::NHR;
    }
    Gen::ClassicBox = {(Gen::RefW - Gen::NHR) / 2, (Gen::RefH - Gen::NVR) / 2, Gen::NHR, Gen::NVR};
}

}  // namespace

namespace {

// The screen part of Init: the fit, the shape, the reference space, the ratios, the
// safe area and the matrix, with LayoutSerial moved on when any of them changed. A
// scene that declares its layouts, or hands them back, needs only this: the volumes and
// the start-up's log lines are not the scene's to redo.
void Measure() {
    const ScreenShape oldShape = Gen::shape;
    const float oldW = Gen::RefW, oldH = Gen::RefH, oldXS = Gen::Screen_XS, oldYS = Gen::Screen_YS;
    const SafeArea oldSafe = Gen::Safe;
    LayOut();
    Gen::Screen_XS = static_cast<float>(eng::Screen::width());
    Gen::Screen_YS = static_cast<float>(eng::Screen::height());
    eng::Screen::SetResolution(static_cast<int>(Gen::Screen_XS), static_cast<int>(Gen::Screen_YS),
                               false);
    const eng::ScreenInsets px = eng::Screen::safeArea();
    const float rx = Gen::RatioX, ry = Gen::RatioY;
    Gen::Safe = rx > 0 && ry > 0
                    ? SafeArea{px.left / rx, px.top / ry, px.right / rx, px.bottom / ry}
                    : SafeArea{};
    if (Gen::shape != oldShape || Gen::RefW != oldW || Gen::RefH != oldH ||
        Gen::Screen_XS != oldXS || Gen::Screen_YS != oldYS || !(Gen::Safe == oldSafe))
        ++Gen::LayoutSerial;
    Gen::device = Classify(static_cast<int>(Gen::Screen_XS), static_cast<int>(Gen::Screen_YS));
    Gen::GUI_Matrix = eng::Mat4::TRS({0, 0, 0}, eng::Quat::Identity(), {rx, ry, 1});
}

}  // namespace

void Gen::Init() {
    // A new scene has the classic layout only until its builder says otherwise; one laid
    // out for the whole display hands it back before the next scene is built.
    eng::Scenes::SetBuildHook([] {
        layoutScene.clear();
        layoutMask = Bit(ScreenShape::CLASSIC);
        ForgetButtons();
        if (eng::Screen::fit() != eng::ScreenFit::Classic || shape != ScreenShape::CLASSIC)
            Measure();
    });
    Measure();
    D::logx("GUI Matrix set {0} {1}", RatioX, RatioY);

    if (eng::Prefs::GetInt(pref_key::kVolumeSet) == 1) {
        MUS_Volume = static_cast<float>(eng::Prefs::GetInt(pref_key::kMusicVolume)) / 100.0f;
        SFX_Volume = static_cast<float>(eng::Prefs::GetInt(pref_key::kEffectsVolume)) / 100.0f;
    } else {
        SetMUSVolume(50);
        SetSFXVolume(30);
    }
    D::logx("Gen Read Vol M={0} S={1}", MUS_Volume, SFX_Volume);

    eng::AudioOut::SetMasterVolume(1);
    HighlightFrameMat = First::instance ? First::instance->HighlightMaterial : nullptr;
}

void Gen::Service() {
    if (CheckOrientation()) Init();
    cursor_getpressed();
    ServiceButtons();
    Pulse.x += eng::Time::deltaTime();
    if (HighlightFrameMat) {
        if (First::instance) HighlightFrameMat->mainTexture = First::instance->HighlightTexture;
        HighlightFrameMat->mainTextureOffset = Pulse;
    }
}

void Gen::LateService() {}

// Consumes the change: last is updated before true is returned, so asking again in the same
// orientation gives false. A call made ahead of Service would therefore take away its reason to
// run Init.
bool Gen::CheckOrientation() {
    const eng::ScreenOrientation now = eng::Screen::orientation();
    if (now == last) return false;
    last = now;
    return true;
}

void Gen::SetMUSVolume(int val) {
    eng::Prefs::SetInt(pref_key::kMusicVolume, val);
    MUS_Volume = static_cast<float>(val) / 100.0f;
    D::logx("Set MUS Vol {0}", MUS_Volume);
}

void Gen::SetSFXVolume(int val) {
    eng::Prefs::SetInt(pref_key::kEffectsVolume, val);
    SFX_Volume = static_cast<float>(val) / 100.0f;
    D::logx("Set SFX Vol {0}", SFX_Volume);
}

void Gen::ResetForTesting() {
    Screen_XS = Screen_YS = 0;
    RatioX = RatioY = 1;
    GUI_Matrix = eng::Mat4::Identity();
    device = devicetype::IPAD3;
    last = eng::ScreenOrientation::Unknown;
    MUS_Volume = SFX_Volume = 0;
    HighlightFrameMat.reset();
    HighlightFrame.reset();
    HighlightFramePoints.clear();
    ForgetButtons();
    Pulse = {0, 0};
    cursor = {};
    down = 0;
    presseddown = {false, false};
    pressedup = {false, false};
    usingmouse = false;
    ForgetFingers();
    shape = ScreenShape::CLASSIC;
    RefW = NHR;
    RefH = NVR;
    ClassicBox = {0, 0, NHR, NVR};
    Safe = {};
    LayoutSerial = 0;
    layoutScene.clear();
    layoutMask = Bit(ScreenShape::CLASSIC);
}
