#include "screens/pushinfo.h"

#include "glue/Gen.h"
#include "platform/browser.h"
#include "platform/gui.h"
#include "platform/random.h"
#include "platform/time.h"
#include "screens/Wobble.h"

void pushinfo::OnCreate() {
    angle = 0;
    anarray = kWobbleTable;
    hilighttime = eng::Time::time() + 5;
    eng::AudioSource* source = gameObject().GetComponent<eng::AudioSource>();
    if (!source) source = gameObject().AddComponent<eng::AudioSource>();
    audio_ = source;
    source->volume = Gen::SFX_Volume;
}

void pushinfo::OnGui() {
    eng::Gui::SetMatrix(Gen::GUI_Matrix);
    eng::Gui::SetDepth(-1);  // above the menu, which draws at 0

    const auto step = static_cast<std::size_t>(angle);
    const auto turn = static_cast<float>(anarray[step]);
    // A banner with no address opens nothing: it is a picture, not a button.
    if (infotexAND.empty()) {
        PushInfoTex.DrawRotated(turn);
    } else if (PushInfoTex.ButtonEx(Gen::cursor[0], turn)) {
        const std::int64_t frame = eng::Time::frameCount();
        if (frame != openedFrame_) {
            openedFrame_ = frame;
            eng::Browser::OpenURL(infotexAND);
        }
    }

    if (WobbleStep(angle, hilighttime, audio_.get()))
        hilighttime = eng::Time::time() + 5.0f * static_cast<float>(eng::Random::Range(1, 4));
}
