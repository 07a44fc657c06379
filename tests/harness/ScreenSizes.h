// The screens the shape tests lay the game out on: a name, the size in device pixels, the
// pixel ratio, the shape the screen must get, its safe-area insets and whether it is a
// phone's own viewport (where the thumb sizes must hold). Each suite lists its own.
#pragma once

#include <cctype>
#include <ostream>
#include <string>

#include "glue/Gen.h"
#include "platform/screen.h"

namespace harness {

struct ScreenSize {
    const char* what;
    int width, height;
    float ratio;  // device pixels per CSS px
    ScreenShape shape;
    eng::ScreenInsets safe;  // device pixels
    bool phone;              // a phone's own viewport: the thumb sizes hold
};

inline void PrintTo(const ScreenSize& s, std::ostream* os) {
    *os << s.what;
}

// A phone's notch and home bar, in device pixels at ratio 3.
inline const eng::ScreenInsets kNoInsets{};
inline const eng::ScreenInsets kUprightNotch{0, 141, 0, 102};
inline const eng::ScreenInsets kSidewaysNotch{141, 0, 141, 63};

// A test name from the screen's: letters and digits kept, the rest as underscores.
inline std::string ScreenSizeName(const ScreenSize& s) {
    std::string n = s.what;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

}  // namespace harness
