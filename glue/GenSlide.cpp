/*
 * Slides objects horizontally at a steady speed: SlideInit sets the start, then Slide is called
 * once a frame until it returns true.
 */
#include <algorithm>

#include "glue/Gen.h"
#include "platform/time.h"

void Gen::SlideInit(eng::GameObject* obj, float startX) {
    if (!obj) return;
    eng::Vec3 p = obj->transform().position();
    p.x = startX;
    obj->transform().SetPosition(p);
}

bool Gen::Slide(eng::GameObject* obj, float destX, float speed) {
    // A missing object counts as arrived, so a caller waiting for true is not held up.
    if (!obj) return true;
    eng::Vec3 p = obj->transform().position();
    const float d = speed * eng::Time::deltaTime();
    // The step is cut off at destX itself, which is why the exact comparison at the end can
    // succeed.
    if (p.x > destX)
        p.x = std::max(p.x - d, destX);
    else
        p.x = std::min(p.x + d, destX);
    obj->transform().SetPosition(p);
    return p.x == destX;
}
