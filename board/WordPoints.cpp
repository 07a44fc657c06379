#include "board/WordPoints.h"

#include <algorithm>

#include "platform/text.h"
#include "platform/time.h"

void WordPoints::OnFrame() {
    const float dt = eng::Time::deltaTime();
    age_ += dt;
    eng::Transform& t = gameObject().transform();
    eng::Vec3 p = t.localPosition;
    p.y += kRiseSpeed * dt;
    t.localPosition = p;
    if (auto* label = gameObject().GetComponent<eng::TextLabel>())
        label->color.a = std::clamp((kSeconds - age_) / kFadeSeconds, 0.0f, 1.0f);
    if (age_ >= kSeconds) eng::Destroy(&gameObject());
}
