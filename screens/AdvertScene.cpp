#include "screens/AdvertScene.h"

#include <utility>

#include "glue/Gen.h"
#include "platform/browser.h"
#include "platform/input.h"
#include "platform/time.h"
#include "screens/SimpleScreen.h"
#include "screens/Wobble.h"

void AdvertScene::OnCreate() {
    // The source keeps the volume it was authored with: the wobble plays at that, and
    // only the way out sets the effects volume for its click.
    eng::AudioSource* source = gameObject().GetComponent<eng::AudioSource>();
    if (!source) source = gameObject().AddComponent<eng::AudioSource>();
    audio_ = source;

    angle = 0;
    idx = 0;
    anarray = kWobbleTable;
    hilighttime = eng::Time::time() + 5;
    for (MyTexture2D& tile : Adverts) tile.enabled = true;
    ButtonMenuPressed.enabled = false;
}

void AdvertScene::OnGui() {
    eng::Gui::SetSkin(customskin);
    eng::Gui::SetMatrix(Gen::GUI_Matrix);
    Background.Draw();

    const eng::Vec2 pos = Gen::cursor[0];
    for (std::size_t i = 0; i < Adverts.size(); ++i) {
        const float turn = static_cast<std::int32_t>(i) == idx
                               ? static_cast<float>(anarray[static_cast<std::size_t>(angle)])
                               : 0.0f;
        // A tile with no address opens nothing: it is a picture, not a button.
        if (urls[i].empty()) {
            Adverts[i].DrawRotated(turn);
        } else if (Adverts[i].ButtonEx(pos, turn) && !ButtonMenuPressed.enabled) {
            const std::int64_t frame = eng::Time::frameCount();
            if (frame != openedFrame_) eng::Browser::OpenURL(urls[i]);
            openedFrame_ = frame;
        }
    }

    eng::Gui::SetSkin(buttonskin);
    if (!ButtonMenuPressed.enabled &&
        (ButtonMenu.Button(pos) || eng::Input::GetKeyDown(eng::Key::Escape))) {
        ButtonMenuPressed.enabled = true;
        LoadScene("MenuScene");
    }
    ButtonMenuPressed.Draw();

    if (WobbleStep(angle, hilighttime, audio_.get())) {
        hilighttime = eng::Time::time() + 1;
        idx = (idx + 1) % static_cast<std::int32_t>(Adverts.size());
    }
}

void AdvertScene::LoadScene(std::string scene) {
    StartRoutine(SimpleScreenRoutine(audio_, SFX_Play, std::move(scene)));
}
