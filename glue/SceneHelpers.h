// Small behaviours scene authors attach to objects: backdrops with music, camera and
// object fitting to the screen, spinning and following, a frame-rate counter, and a
// development mesh fixture.
#pragma once

#include "platform/audio.h"
#include "platform/material.h"
#include "platform/math.h"
#include "platform/object.h"

// A back plane on render layer 11 and the background music, started once.
class Background final : public eng::Behaviour {
  public:
    static constexpr int kLayer = 11;

    eng::AudioClipRef SFXBackgound;
    eng::MaterialRef BackBackgroundMaterial;
    eng::Ref<eng::GameObject> BackgroundPlane;

    void OnFirstFrame() override;
};

// A screen's music alone, with no back plane: looping from the first frame at the music
// volume of that moment.
class SceneMusic final : public eng::Behaviour {
  public:
    eng::AudioClipRef Clip;

    void OnFirstFrame() override;
};

// Centres its object on the screen, in whole pixels.
class PositionCamera final : public eng::Behaviour {
  public:
    void OnFirstFrame() override;
};

// One world unit per screen pixel vertically, for the camera on its own object.
class ScaleCamera final : public eng::Behaviour {
  public:
    void OnFirstFrame() override;
};

// Stretches its object by the screen's ratios to the reference space, every frame.
class ScaleObject final : public eng::Behaviour {
  public:
    void OnFrame() override;
};

// Turns its object about its own axes in real time, so it keeps turning while paused.
class SpinObject final : public eng::Behaviour {
  public:
    eng::Vec3 SpinSpeed{};  // degrees per second about x, y and z
    float _timeAtLastFrame = 0;
    float _timeAtCurrentFrame = 0;
    float deltaTime = 0;

    void OnFrame() override;
};

// Keeps its object beside the target, once all per-frame work has moved the target.
class Follow final : public eng::Behaviour {
  public:
    eng::Ref<eng::GameObject> target;
    float xOffset = 2;
    float yOffset = 2;

    void OnLateFrame() override;
};

// The mean of the per-frame rates over each interval, shown in a box at the top left.
class FPSCounter final : public eng::Behaviour {
  public:
    float updateInterval = 1;
    float accum = 0;
    float frames = 0;
    float timeleft = 0;
    float fps = 15;
    float lastSample = 0;
    int gotIntervals = 0;

    float GetFPS() const { return fps; }
    bool HasFPS() const { return gotIntervals > 2; }

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnGui() override;
};

// Development fixture: stretches its object's mesh over the screen and one screen
// height below it, at distance 500, and logs the four corners.
class Test final : public eng::Behaviour {
  public:
    eng::MaterialRef BackgroundMat;

    void OnFirstFrame() override;
};
