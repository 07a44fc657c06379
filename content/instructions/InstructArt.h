// The instructions' pages, painted in the menu's hand with the board's own pictures.
#pragma once

#include "content/kit/ArtKit.h"

namespace content {

// "instructions-1" to "instructions-6", and "instructions-tall-1" to "-6" with their
// small lines painted large enough for a screen held upright.
extern const kit::PictureSet kInstructPictures;

}  // namespace content
