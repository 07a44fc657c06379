// The more-games screen: four promoted games as tiles that wobble in turn, and a Menu
// button back to the menu.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "glue/MyTexture2D.h"
#include "platform/audio.h"
#include "platform/gui.h"
#include "platform/object.h"

class AdvertScene final : public eng::Behaviour {
  public:
    // Settings authored with the scene.
    eng::GuiSkinRef customskin;
    eng::GuiSkinRef buttonskin;
    MyTexture2D Background;
    std::array<MyTexture2D, 4> Adverts;
    MyTexture2D ButtonMenu, ButtonMenuPressed;
    eng::AudioClipRef SFX_Play;
    // One store page per tile; a pressed tile opens its page, an empty one nothing.
    std::array<std::string, 4> urls;

    std::int32_t idx = 0;    // the tile that wobbles next, or now
    std::int32_t angle = 0;  // 0 at rest, 1 to 59 while wobbling
    std::array<std::int32_t, 61> anarray{};
    float hilighttime = 0;

    void OnCreate() override;
    void OnGui() override;

    // The simple-screen routine to that scene.
    void LoadScene(std::string scene);

    // The source of the wobble sound (at its authored volume) and of the click.
    eng::AudioSource* audio() const { return audio_.get(); }

  private:
    eng::Ref<eng::AudioSource> audio_;
    std::int64_t openedFrame_ = -1;
};
