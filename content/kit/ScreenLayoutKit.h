// What the menu's sister screens share in their layouts: the camera of the reference
// space, the menu's night sky with its music, and the arithmetic of laying a screen out
// for the shape in force (Gen::shape, the reference space Gen::RefW x Gen::RefH and its
// safe area; GUI units, origin top-left, y down).
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "glue/MyTexture2D.h"
#include "glue/SceneHelpers.h"
#include "platform/audio.h"
#include "platform/material.h"
#include "platform/math.h"
#include "platform/object.h"

namespace content {

// The reference camera and an object playing the menu's music over the night sky;
// returns the music's source. The camera follows the reference space through the
// screen's layout (see Relayout).
eng::AudioSource* MakeMenuBackdrop(const char* name);

// The scene's main camera, pointed at the reference space as it now stands.
void FitSceneCamera();

// The menu's night sky painted for the shape in force (the screens cut it down to their
// own proportions); the backdrops of the scene take it whenever the shape changes.
eng::MaterialRef MenuBackdrop();

// Lays the screen out now and again whenever the game's screen changes: `layOut`
// writes the places of the shape in force into the screen's fields. The scene's camera
// is fitted first.
void Relayout(eng::GameObject* owner, std::function<void()> layOut);

// A classic layout's rectangle, placed in the classic block of the reference space (the
// whole space on a 1024 x 768 screen).
eng::Rect InClassicBox(eng::Rect r);
// The reference space less the safe-area insets and a margin on every side.
eng::Rect SafeBox(float margin);
eng::Rect Centred(eng::Vec2 centre, float width, float height);

// Tops of blocks of these heights stacked down [top, top + room): the space left over
// shared evenly before, between and after them. When they do not fit, the scale (below
// 1) that makes them fit with `minGap` between them is written to *scale, and the tops
// are those of the scaled blocks.
std::vector<float> Stack(float top, float room, std::initializer_list<float> heights, float minGap,
                         float* scale = nullptr);

// Moves the screen's highlight frame onto the button (the frame made before goes).
void Rehighlight(const MyTexture2D& button);

// The same rectangle for a button and its pressed picture.
inline void Place(MyTexture2D& normal, MyTexture2D& pressed, const eng::Rect& r) {
    normal.gRect = r;
    pressed.gRect = r;
}

}  // namespace content
