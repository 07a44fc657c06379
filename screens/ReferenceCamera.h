// The main camera of the menu screens: it shows the 1024 x 768 reference space exactly
// (scene units equal to reference units, origin at the bottom-left), stretched over
// any screen.
#pragma once

#include "platform/object.h"

eng::GameObject* MakeReferenceCamera();
