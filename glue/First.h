// The start-up object: the one object that survives every scene load. Half a second
// after it is made it initialises the shared services and loads the menu, then drives
// the shared per-frame service for the life of the process.
#pragma once

#include <functional>

#include "platform/material.h"
#include "platform/object.h"

class First final : public eng::Behaviour {
  public:
    static First* instance;

    float nexttimel = 0;
    bool done = false;
    eng::MaterialRef HighlightMaterial;
    eng::TextureRef HighlightTexture;

    // Keys the sealed preference store with the build's secret (and reloads it).
    static void SetKey();

    void OnCreate() override;
    void OnFrame() override;
    void OnLateFrame() override;
    void OnDestroyed() override;
    // The service runs before every other object's per-frame step, so all of them see
    // the same frame's pointer edges.
    int ExecutionOrder() const override { return -1000; }

    // The scene the start-up loads; the development option --start-scene changes it.
    static const char* startScene;
    // Run once on the half-second wait's second frame (the first shows the start-up
    // scene): the scene author makes ready there what startScene will show, so that it is
    // not made between the load and that scene's first frame.
    static std::function<void()> whileWaiting;

  private:
    int waitedFrames_ = 0;
};
