// A plain-text account of what a player would see after a frame on the headless
// backend: the scene, the clock's scale, the master volume, the cursor, and every shown
// sprite (its face), text label (its text), quad and line with its world position, and
// every shown widget (a label's text as drawn, an image's sprite) at its canvas place.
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
