// The options screen's pictures: its panel, the sliders and the more-games button.
#pragma once

#include "content/kit/ArtKit.h"

namespace content {

// "options-panel", "options-panel-tall", "slider-track", "slider-thumb-music",
// "slider-thumb-sound", "button-more" and "button-more-pressed".
extern const kit::PictureSet kOptionsPictures;

}  // namespace content
