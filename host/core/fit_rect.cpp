#include "host/core/fit_rect.h"

#include <algorithm>

FitRect FitPlacement(int width, int height, int outWidth, int outHeight) {
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0) return FitRect{};
    // Compare the aspect ratios exactly, in integers: the wider one decides
    // which edges the picture touches.
    const long long wide = static_cast<long long>(width) * outHeight;
    const long long tall = static_cast<long long>(outWidth) * height;
    FitRect r{0, 0, outWidth, outHeight};
    // a * b / c rounded to the nearest integer, at least 1.
    const auto scaled = [](long long a, long long b, long long c) {
        return std::max(1, static_cast<int>((2 * a * b + c) / (2 * c)));
    };
    if (wide > tall) {
        r.height = scaled(outWidth, height, width);
    } else if (wide < tall) {
        r.width = scaled(outHeight, width, height);
    }
    r.x = (outWidth - r.width) / 2;
    r.y = (outHeight - r.height) / 2;
    return r;
}
