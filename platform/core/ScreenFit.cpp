#include "platform/core/ScreenFit.h"

#include <algorithm>

namespace eng {
namespace {

// The largest box of aspect num:den (width:height) in whole pixels, centred.
ScreenBox Largest(int width, int height, long long num, long long den) {
    const long long w = width, h = height;
    if (w * den > h * num) {
        const int boxWidth = static_cast<int>(std::max(1LL, (h * num + den / 2) / den));
        if (width - boxWidth <= 1) return {0, 0, width, height};
        return {(width - boxWidth) / 2, 0, boxWidth, height};
    }
    const int boxHeight = static_cast<int>(std::max(1LL, (w * den + num / 2) / num));
    if (height - boxHeight <= 1) return {0, 0, width, height};
    return {0, (height - boxHeight) / 2, width, boxHeight};
}

}  // namespace

ScreenBox FitScreen(int width, int height, ScreenFit fit) {
    if (width <= 0 || height <= 0) return {0, 0, std::max(width, 0), std::max(height, 0)};
    if (fit == ScreenFit::Classic) return Largest(width, height, 4, 3);
    const long long w = width, h = height;
    if (w * kTallestAspectW > h * kTallestAspectH)
        return Largest(width, height, kTallestAspectH, kTallestAspectW);
    if (w * kTallestAspectH < h * kTallestAspectW)
        return Largest(width, height, kTallestAspectW, kTallestAspectH);
    return {0, 0, width, height};
}

}  // namespace eng
