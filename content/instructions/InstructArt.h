// The instructions' pages, painted in the menu's hand with the board's own pictures.
#pragma once

#include "content/kit/ArtKit.h"

namespace content {

// "instructions-1" to "instructions-6".
extern const kit::PictureSet kInstructPictures;

}  // namespace content
