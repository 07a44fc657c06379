// The floating label that rises from a bonus square when it pays: it plays its sound,
// rises and sways, then fades out above the top of the screen and removes itself.
#pragma once

#include "platform/audio.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/sprites.h"

class BonusValue final : public eng::Behaviour {
  public:
    eng::Ref<eng::GameObject> ValueSprite;  // the object that moves
    eng::AudioClipRef SFX;
    eng::Vec3 pos{};
    float startx = 0;
    float wobble = 0;
    eng::Color color{};

    // The label's picture already says what it pays.
    void SetValue(int val) { (void)val; }

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    eng::Ref<eng::Sprite> sprite_;
};
