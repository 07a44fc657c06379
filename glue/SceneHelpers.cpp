#include "glue/SceneHelpers.h"

#include <cstdio>
#include <string>

#include "glue/D.h"
#include "glue/Gen.h"
#include "platform/camera.h"
#include "platform/gui.h"
#include "platform/log.h"
#include "platform/renderer.h"
#include "platform/screen.h"
#include "platform/time.h"

namespace {

void PlayLooping(eng::GameObject& object, const eng::AudioClipRef& clip) {
    auto* source = object.GetComponent<eng::AudioSource>();
    if (!source) source = object.AddComponent<eng::AudioSource>();
    source->clip = clip;
    source->volume = Gen::MUS_Volume;
    source->loop = true;
    source->Play();
}

}  // namespace

void Background::OnFirstFrame() {
    eng::GameObject* plane =
        Gen::CreateBackgroundPlane("BackgroundPlane", &transform(), 300, BackBackgroundMaterial, 1);
    BackgroundPlane = plane;
    if (plane) {
        plane->layer = kLayer;
        if (auto* r = plane->GetComponent<eng::MeshRenderer>()) r->renderLayer = kLayer;
    }
    PlayLooping(gameObject(), SFXBackgound);
}

void SceneMusic::OnFirstFrame() {
    PlayLooping(gameObject(), Clip);
}

void PositionCamera::OnFirstFrame() {
    // The screen's middle in whole pixels (an odd size rounds down).
    const int midX = eng::Screen::width() / 2, midY = eng::Screen::height() / 2;
    transform().SetPosition({static_cast<float>(midX), static_cast<float>(midY), 0});
}

void ScaleCamera::OnFirstFrame() {
    auto* camera = gameObject().GetComponent<eng::Camera>();
    if (!camera) {
        eng::LogConsole::Warning("ScaleCamera: its object has no camera");
        return;
    }
    const int halfHeight = eng::Screen::height() / 2;  // whole pixels, like PositionCamera
    camera->orthographicSize = static_cast<float>(halfHeight);
}

void ScaleObject::OnFrame() {
    // 1024 and 768 repeat Gen::NHR and Gen::NVR; a change of the reference space has to be made
    // here as well.
    transform().localScale = {static_cast<float>(eng::Screen::width()) / 1024.0f,
                              static_cast<float>(eng::Screen::height()) / 768.0f, 1};
}

void SpinObject::OnFrame() {
    const float t = eng::Time::realtimeSinceStartup();
    deltaTime = t - _timeAtLastFrame;
    _timeAtCurrentFrame = t;
    _timeAtLastFrame = t;
    const eng::Vec3 turn = SpinSpeed * deltaTime;
    // Multiplying on the right turns about the object's own axes; the opposite order would use the
    // parent's. At 90 degrees per second, a frame of 0.02 s adds 1.8 degrees.
    transform().localRotation =
        transform().localRotation * eng::Quat::Euler(turn.x, turn.y, turn.z);
}

void Follow::OnLateFrame() {
    eng::GameObject* t = target.get();
    if (!t) return;
    const eng::Vec3 p = t->transform().position();
    // Only x and y follow the target; z stays at -1 whatever the target's depth.
    transform().SetPosition({p.x + xOffset, p.y + yOffset, -1});
}

void FPSCounter::OnFirstFrame() {
    timeleft = updateInterval;
    // Without this, the first sample would count all the time since startup as one frame.
    lastSample = eng::Time::realtimeSinceStartup();
}

void FPSCounter::OnFrame() {
    const float t = eng::Time::realtimeSinceStartup();
    const float d = t - lastSample;
    // The first frame follows the first-frame step with no time between them; a frame
    // without elapsed time has no rate and would make the mean infinite.
    if (d <= 0) return;
    frames += 1;
    lastSample = t;
    timeleft -= d;
    // Adds up rates, not times. Frames of 0.01 s and 0.03 s give (100 + 33.3) / 2, about 66.7,
    // although two frames in 0.04 s make 50 per second.
    accum += 1 / d;
    if (timeleft <= 0) {
        fps = accum / frames;
        timeleft = updateInterval;
        accum = 0;
        frames = 0;
        ++gotIntervals;
    }
}

void FPSCounter::OnGui() {
    eng::Gui::SetMatrix(Gen::GUI_Matrix);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f | QSetting: %d", static_cast<double>(fps),
                  eng::Application::qualityLevel());
    eng::Gui::Box({0, 0, 200, 40}, text);
}

void Test::OnFirstFrame() {
    auto* holder = gameObject().GetComponent<eng::MeshRenderer>();
    const eng::Camera* camera = eng::Camera::main();
    if (!holder || !camera) {
        eng::LogConsole::Warning("Test: needs a mesh on its object and a main camera");
        return;
    }
    eng::MeshRef mesh = holder->mesh ? holder->mesh : std::make_shared<eng::Mesh>();
    const float w = camera->pixelWidth(), h = camera->pixelHeight();
    // A mesh that is already there keeps its triangles and any further vertices; only the first
    // four are moved.
    if (mesh->vertices.size() < 4) mesh->vertices.resize(4);
    mesh->vertices[0] = camera->ScreenToWorldPoint({0, 0, 500});
    mesh->vertices[1] = camera->ScreenToWorldPoint({w, 0, 500});
    mesh->vertices[2] = camera->ScreenToWorldPoint({0, -h, 500});
    mesh->vertices[3] = camera->ScreenToWorldPoint({w, -h, 500});
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
    holder->mesh = mesh;
    for (int i = 0; i < 4; ++i) {
        const eng::Vec3& v = mesh->vertices[static_cast<std::size_t>(i)];
        // A vector's text form: "(x, y, z)", one decimal each.
        char text[96];
        std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", static_cast<double>(v.x),
                      static_cast<double>(v.y), static_cast<double>(v.z));
        D::logx("{0}", std::string_view(text));
    }
}
