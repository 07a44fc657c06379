// The main camera of the menu screens: it shows the reference space of the layout in
// force exactly (scene units equal to reference units, origin at the bottom-left), at
// one scale over the whole screen; the classic space is 1024 x 768, stretched over a
// screen of another shape only where the game is boxed.
#pragma once

#include "platform/object.h"

eng::GameObject* MakeReferenceCamera();
// Points the camera on that object at Gen's reference space as it now stands.
void FitReferenceCamera(eng::GameObject* cameraObj);
