/*
 * Draws a caption and one button over a background plane; the first press latches the pressed
 * picture and starts the delayed load of the menu scene.
 */
#include "screens/PlaceholderScreen.h"

#include <utility>

#include "glue/Gen.h"
#include "screens/SimpleScreen.h"

void PlaceholderScreen::OnCreate() {
    eng::AudioSource* source = gameObject().GetComponent<eng::AudioSource>();
    if (!source) source = gameObject().AddComponent<eng::AudioSource>();
    audio_ = source;
    ButtonMenuPressed.enabled = false;
    Gen::CreateBackgroundPlane("Background", &transform(), 200, BackgroundMaterial, 1);
    Gen::HighlightButton(ButtonMenu);
}

void PlaceholderScreen::OnGui() {
    eng::Gui::SetSkin(customskin);
    eng::Gui::SetMatrix(Gen::GUI_Matrix);
    eng::Gui::SetColor({1, 1, 1, 1});
    eng::Gui::Label(CaptionRect, Caption);

    // Once the pressed picture is enabled the button is no longer tested, so later GUI passes
    // cannot start a second load.
    if (!ButtonMenuPressed.enabled && ButtonMenu.Button(Gen::cursor[0])) {
        ButtonMenuPressed.enabled = true;
        LoadScene("MenuScene");
    }
    ButtonMenuPressed.Draw();
}

void PlaceholderScreen::LoadScene(std::string scene) {
    StartRoutine(SimpleScreenRoutine(audio_, SFX_Play, std::move(scene)));
}
