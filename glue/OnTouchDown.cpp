/*
 * Casts a ray from the main camera through each touch that began this frame and reports the object
 * it hits. Touches in other phases are skipped, so one tap sends one message.
 */
#include "glue/OnTouchDown.h"

#include "platform/input.h"
#include "platform/physics.h"

void OnTouchDown::OnFrame() {
    eng::Camera* camera = eng::Camera::main();
    if (!camera) return;
    const int count = eng::Input::touchCount();
    for (int i = 0; i < count; ++i) {
        const eng::Touch t = eng::Input::GetTouch(i);
        if (t.phase != eng::TouchPhase::Began) continue;
        eng::RaycastHit hit;
        if (!eng::Physics::Raycast(camera->ScreenPointToRay(t.position), hit)) continue;
        // Without a receiver the hit is dropped.
        if (eng::GameObject* receiver = HitFunction.get())
            receiver->SendMessage(eng::kPointerPressMessage, hit.gameObject());
    }
}
