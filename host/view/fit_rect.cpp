#include "host/view/fit_rect.h"

#include <algorithm>
#include <cmath>

FitRect FitInside(int areaWidth, int areaHeight, int width, int height) {
    FitRect r;
    if (areaWidth <= 0 || areaHeight <= 0 || width <= 0 || height <= 0) return r;
    const double scale =
        std::min(static_cast<double>(areaWidth) / width, static_cast<double>(areaHeight) / height);
    // Rounded, then held inside the area: a picture of the area's own size
    // lands on it pixel for pixel.
    r.width = std::clamp(static_cast<int>(std::lround(width * scale)), 1, areaWidth);
    r.height = std::clamp(static_cast<int>(std::lround(height * scale)), 1, areaHeight);
    r.x = (areaWidth - r.width) / 2;
    r.y = (areaHeight - r.height) / 2;
    return r;
}
