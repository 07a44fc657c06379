/*
 * Puts up a backdrop and a single Menu button, whose first press or Escape starts the shared exit
 * routine to the menu scene.
 */
#include "screens/Instruct1.h"

#include <utility>

#include "glue/Gen.h"
#include "platform/gui.h"
#include "platform/input.h"
#include "screens/SimpleScreen.h"

void Instruct1::OnCreate() {
    eng::AudioSource* source = gameObject().GetComponent<eng::AudioSource>();
    if (!source) source = gameObject().AddComponent<eng::AudioSource>();
    audio_ = source;
    Gen::CreateBackgroundPlane("Background", &transform(), 200, BackgroundMaterial, 1);
    ButtonMenuPressed.enabled = false;
    Gen::HighlightButton(ButtonMenu);
}

void Instruct1::OnGui() {
    eng::Gui::SetMatrix(Gen::GUI_Matrix);
    // Escape is the Menu button's key.
    if (!ButtonMenuPressed.enabled &&
        (ButtonMenu.Button(Gen::cursor[0]) || eng::Input::GetKeyDown(eng::Key::Escape))) {
        // Set before the routine starts, because OnGui keeps running while the exit is pending;
        // the flag stops a later pass from requesting the scene again.
        ButtonMenuPressed.enabled = true;
        LoadScene("MenuScene");
    }
    ButtonMenuPressed.Draw();
}

void Instruct1::LoadScene(std::string scene) {
    StartRoutine(SimpleScreenRoutine(audio_, SFX_Play, std::move(scene)));
}
