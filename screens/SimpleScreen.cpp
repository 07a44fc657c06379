#include "screens/SimpleScreen.h"

#include <utility>

#include "glue/Gen.h"
#include "platform/scene.h"

eng::Routine SimpleScreenRoutine(eng::Ref<eng::AudioSource> source, eng::AudioClipRef click,
                                 std::string scene) {
    if (eng::AudioSource* s = source.get()) {
        // The effects volume may have changed on this very screen (the options sliders).
        s->volume = Gen::SFX_Volume;
        if (click) s->PlayOneShot(click);
    }
    co_await eng::WaitSeconds(0.5f);
    eng::Scenes::Load(scene);
}
