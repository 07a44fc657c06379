// The browser build compiles most of the game without C++ exceptions (see app/Web.cmake).
// The JSON library reports bad input by exception, and its inline code must be compiled
// alike in every file that holds it: a copy without exceptions, which the linker may pick
// for every caller, would stop the game where the store expects to catch a bad file.
// So a file that reaches the library must be built with exceptions (app/Web.cmake's list).
#ifndef __cpp_exceptions
#error "this file uses the JSON library: add it to GLYPHERY_WEB_EXCEPTION_SOURCES in app/Web.cmake"
#endif
// Passes on to the library's own header (include_next, which -Wpedantic would flag).
#pragma GCC system_header
#include_next <nlohmann/json.hpp>
