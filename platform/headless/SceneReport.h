// A plain-text account of what a player would see after a frame on the headless
// backend: the scene, the clock's scale, the master volume, the cursor, and every shown
// sprite (its face), text label (its text), quad and line with its world position, and
// every shown widget (a label's text as drawn, an image's sprite) at its canvas place.
// After each sprite, quad and label line comes its place on the screen as the main
// camera shows it, in screen pixels (origin bottom-left, y up, as touches are given):
// "screen sprite|quad NAME X Y W H" (the lower-left corner and the size; a sprite whose
// face has text painted on it adds "text T", the smallest such text's size as drawn) and
// "screen label NAME X Y font F box X0 Y0 W H" (the anchor point, the face's size as
// drawn, and the rectangle its lines take).
// Last, each button the GUI pass drew, by name: "screen button NAME X Y W H".
// `glyphery --headless --report N:FILE` writes it; tests compare it line by line.
//
// One thing a line, numbers as plain decimals (at most two places), no ';' or
// brackets, so a line can be matched on its own by a simple pattern.
#pragma once

#include <string>

namespace eng {
class Engine;
}

namespace eng::headless {

std::string SceneReport(const Engine& engine);

}  // namespace eng::headless
