// The desktop tests' window: SDL's offscreen video driver with software GL and no sound
// device, so the tests run on a machine without a display. A variable the caller has set
// already is kept.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/sdl/SdlBackend.h"

namespace desktoptest {

inline bool OpenOffscreen(eng::sdl::SdlBackend& backend, int width, int height,
                          std::string* error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return backend.Open(width, height, error);
}

}  // namespace desktoptest
