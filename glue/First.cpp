#include "glue/First.h"

#include "glue/Control.h"
#include "glue/D.h"
#include "glue/Gen.h"
#include "glue/PrefKeys.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/time.h"

First* First::instance = nullptr;
const char* First::startScene = "menuscene";
std::function<void()> First::whileWaiting;

void First::OnCreate() {
    if (instance) {
        D::logx("Cannot have two instances of singleton. Self destruction in 3...");
        eng::Destroy(&gameObject());
        return;
    }
    instance = this;
    nexttimel = eng::Time::time() + 0.5f;
    eng::KeepAcrossLoads(&gameObject());
    eng::Prefs::SetInt(pref_key::kRunCount, eng::Prefs::GetInt(pref_key::kRunCount) + 1);
    eng::Application::SetTargetFrameRate(60);
}

void First::OnFrame() {
    if (instance != this) return;
    if (!(eng::Time::time() > nexttimel)) {
        if (++waitedFrames_ == 2 && whileWaiting) whileWaiting();
        return;
    }
    if (!done) {
        done = true;
        Gen::Init();
        Control::Init();
        eng::Scenes::LoadAsync(startScene);
    }
    Gen::Service();
}

void First::OnLateFrame() {
    if (instance == this) Gen::LateService();
}

void First::OnDestroyed() {
    // A duplicate going away must leave the live object's pointer alone.
    if (instance == this) instance = nullptr;
}
