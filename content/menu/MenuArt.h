// The menu's pictures: the title, its buttons and the banner.
#pragma once

#include "content/kit/ArtKit.h"

namespace content {

// "title", "banner", and "button-play", "button-scores", "button-options", "button-info"
// with their "-pressed" faces.
extern const kit::PictureSet kMenuPictures;

}  // namespace content
