// The start-up scene's picture.
#pragma once

#include "content/kit/ArtKit.h"

namespace content {

// "highlight-stripes".
extern const kit::PictureSet kStartPictures;

}  // namespace content
