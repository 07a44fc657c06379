// The menu's banner: a picture over the menu that wobbles now and then with a sound,
// and opens its web page when pressed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "glue/MyTexture2D.h"
#include "platform/audio.h"
#include "platform/object.h"

class pushinfo final : public eng::Behaviour {
  public:
    // Settings authored with the scene. An empty address leaves the banner pressable
    // but opening nothing.
    MyTexture2D PushInfoTex;
    std::string infotexAND;

    // 0 at rest, 1 to 59 while wobbling; one step per GUI pass.
    std::int32_t angle = 0;
    std::array<std::int32_t, 61> anarray{};
    // Game time at which the next wobble starts.
    float hilighttime = 0;

    void OnCreate() override;
    void OnGui() override;

    // The source the wobble sound plays through (its clip is authored with the scene).
    eng::AudioSource* audio() const { return audio_.get(); }

  private:
    eng::Ref<eng::AudioSource> audio_;
    // Both GUI passes of a press frame report the press; the page opens once.
    std::int64_t openedFrame_ = -1;
};
