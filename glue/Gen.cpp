#include "glue/Gen.h"

#include "glue/D.h"
#include "glue/First.h"
#include "platform/audio.h"
#include "platform/prefs.h"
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
    return "IPHONEOLD";
}

namespace {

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

}  // namespace

void Gen::Init() {
    Screen_XS = static_cast<float>(eng::Screen::width());
    Screen_YS = static_cast<float>(eng::Screen::height());
    eng::Screen::SetResolution(static_cast<int>(Screen_XS), static_cast<int>(Screen_YS), false);
    RatioX = Screen_XS / NHR;
    RatioY = Screen_YS / NVR;
    device = Classify(static_cast<int>(Screen_XS), static_cast<int>(Screen_YS));
    GUI_Matrix = eng::Mat4::TRS({0, 0, 0}, eng::Quat::Identity(), {RatioX, RatioY, 1});
    D::logx("GUI Matrix set {0} {1}", RatioX, RatioY);

    if (eng::Prefs::GetInt("VolumeSet") == 1) {
        MUS_Volume = static_cast<float>(eng::Prefs::GetInt("MUSVolume")) / 100.0f;
        SFX_Volume = static_cast<float>(eng::Prefs::GetInt("SFXVolume")) / 100.0f;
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
    Pulse.x += eng::Time::deltaTime();
    if (HighlightFrameMat) {
        if (First::instance) HighlightFrameMat->mainTexture = First::instance->HighlightTexture;
        HighlightFrameMat->mainTextureOffset = Pulse;
    }
}

void Gen::LateService() {}

bool Gen::CheckOrientation() {
    const eng::ScreenOrientation now = eng::Screen::orientation();
    if (now == last) return false;
    last = now;
    return true;
}

void Gen::SetMUSVolume(int val) {
    eng::Prefs::SetInt("MUSVolume", val);
    MUS_Volume = static_cast<float>(val) / 100.0f;
    D::logx("Set MUS Vol {0}", MUS_Volume);
}

void Gen::SetSFXVolume(int val) {
    eng::Prefs::SetInt("SFXVolume", val);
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
    Pulse = {0, 0};
    cursor = {};
    down = 0;
    presseddown = {false, false};
    pressedup = {false, false};
    usingmouse = false;
    ForgetFingers();
}
