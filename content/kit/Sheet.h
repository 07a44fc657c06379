// A canvas measured in GUI units, for the menu screens' larger pictures: lines of text,
// rounded boxes, discs and arrows placed in the units the layouts use.
#pragma once

#include <string_view>
#include <utility>

#include "content/kit/ArtKit.h"

namespace content::kit {

struct Sheet {
    Canvas c;
    float u;
    Sheet(float wUnits, float hUnits, float scale)
        : c(static_cast<int>(wUnits * scale), static_cast<int>(hUnits * scale)), u(scale) {}
    Sheet(Canvas start, float scale) : c(std::move(start)), u(scale) {}

    // One line of text centred on x with its baseline at y (units), with a soft drop.
    void Line(std::string_view text, float sizeUnits, float cx, float baseline, Color ink,
              float drop = 2);
    void RoundRect(float cx, float cy, float hw, float hh, float r, Color colour, float soft = 1);
    void Circle(float cx, float cy, float r, Color colour, float soft = 1);
    // A thick stroke from a to b ending in an arrow head at b.
    void Arrow(float ax, float ay, float bx, float by, float width, Color colour);
};

}  // namespace content::kit
