// Marks a test case that needs the host operating system itself (a shell command, a
// process limit). The browser build runs its suites as WebAssembly under node, which
// has neither, and skips such cases there with the reason.
#pragma once

#include <gtest/gtest.h>

#ifdef __EMSCRIPTEN__
#define GLYPHERY_NEEDS_HOST(what) GTEST_SKIP() << "needs " what ", which WebAssembly has not"
#else
#define GLYPHERY_NEEDS_HOST(what) static_cast<void>(0)
#endif
