// The screen: its size in pixels and orientation.
#pragma once

#include <string_view>

namespace eng {

enum class ScreenOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
};

std::string_view EnumName(ScreenOrientation o);

namespace Screen {
int width();
int height();
ScreenOrientation orientation();
void SetResolution(int width, int height, bool fullScreen);
}  // namespace Screen

}  // namespace eng
