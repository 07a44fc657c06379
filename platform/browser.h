// Opening a web address in the system's browser.
//
// Only http: and https: addresses are handed on; anything else (a file, a custom
// scheme, an address with spaces or control characters) is refused with a line on the
// log console, since the address may come from a build setting nobody checked.
#pragma once

#include <string_view>

namespace eng::Browser {

// True when the address is one OpenURL would hand to the system.
bool IsOpenable(std::string_view url);

// Hands the address to the system's browser and returns at once; false when it was
// refused or the backend could not open it (both logged).
bool OpenURL(std::string_view url);

}  // namespace eng::Browser
