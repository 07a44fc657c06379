/*
 * Animates a floating label: OnFirstFrame records its start position and sprite colour, and
 * OnFrame works on those copies until the label has faded and is destroyed.
 */
#include "board/BonusValue.h"

#include <cmath>

#include "glue/Gen.h"
#include "platform/time.h"

namespace {

// The object to move: the one set by the layout, else the label's own.
eng::GameObject& Mover(BonusValue& v) {
    eng::GameObject* o = v.ValueSprite.get();
    return o ? *o : v.gameObject();
}

}  // namespace

void BonusValue::OnFirstFrame() {
    if (auto* src = gameObject().GetComponent<eng::AudioSource>()) {
        src->volume = Gen::SFX_Volume;
        if (SFX) src->PlayOneShot(SFX);
    }
    pos = Mover(*this).transform().position();
    startx = pos.x;
    wobble = 0;
    sprite_ = gameObject().GetComponentInChildren<eng::Sprite>();
    if (const eng::Sprite* sprite = sprite_.get()) color = sprite->color;
}

void BonusValue::OnFrame() {
    const float dt = eng::Time::deltaTime();
    wobble += dt * 10;
    pos.y += dt * 50;
    // Sway is taken from startx, not added to the last x, so it stays within 10 units and cannot
    // drift.
    pos.x = startx + std::sin(wobble) * 10;
    Mover(*this).transform().SetPosition(pos);

    if (pos.y > Gen::NVR) {
        // From full alpha the fade lasts about one second.
        color.a -= dt;
        if (eng::Sprite* sprite = sprite_.get()) sprite->color = color;
        if (color.a <= 0) eng::Destroy(&gameObject());
    }
}
