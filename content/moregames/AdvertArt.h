// The more-games screen's pictures: its heading and the four games' tiles.
#pragma once

#include "content/kit/ArtKit.h"

namespace content {

// "advert-heading" and "advert-1" to "advert-4".
extern const kit::PictureSet kAdvertPictures;

}  // namespace content
