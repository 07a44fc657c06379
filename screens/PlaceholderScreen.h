// A screen still to be built: its backdrop, a caption and a Menu button back to the
// menu, so the flow between the screens already works.
#pragma once

#include <string>

#include "glue/MyTexture2D.h"
#include "platform/audio.h"
#include "platform/gui.h"
#include "platform/object.h"
#include "platform/render.h"

class PlaceholderScreen final : public eng::Behaviour {
  public:
    std::string Caption;
    eng::Rect CaptionRect{212, 240, 600, 120};
    eng::GuiSkinRef customskin;
    eng::MaterialRef BackgroundMaterial;
    MyTexture2D ButtonMenu, ButtonMenuPressed;
    eng::AudioClipRef SFX_Play;

    void OnCreate() override;
    void OnGui() override;

    // The simple-screen routine to that scene.
    void LoadScene(std::string scene);

  private:
    eng::Ref<eng::AudioSource> audio_;
};
