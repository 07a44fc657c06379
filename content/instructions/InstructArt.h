// The instructions' pages, painted in the menu's hand with the board's own pictures.
#pragma once

#include "content/kit/ArtKit.h"

namespace content {

// "instructions-1" to "instructions-6" (960 x 600 units), and "instructions-tall-1" to
// "-6" for a screen held upright: the same pictures over a taller page, the words under
// them larger, every line painted large enough there.
extern const kit::PictureSet kInstructPictures;
inline constexpr float kInstructTallPageH = 860;

}  // namespace content
