// The instructions screen's own behaviour: the backdrop and the Menu button. The pages
// are a swipe gallery placed beside it in the scene.
#pragma once

#include <string>

#include "glue/MyTexture2D.h"
#include "platform/audio.h"
#include "platform/material.h"
#include "platform/object.h"

class Instruct1 final : public eng::Behaviour {
  public:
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
