// The diagnostic log: numbered lines "KPLX <n> <message>" on standard output.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "glue/Format.h"

class D {
  public:
    // Running line number; the first line of a run is 0.
    static int cnt;

    template <class... A>
    static void logx(std::string_view format, const A&... args) {
        const std::array<FormatArg, sizeof...(A)> list{FormatArg(args)...};
        logxList(format, list);
    }
    static void logxList(std::string_view format, std::span<const FormatArg> paramList);
};
