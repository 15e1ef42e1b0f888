/*
 * Composites a premultiplied subject over a synthetic cloth, pixel by pixel. The noise is a hash
 * of the position rather than a random draw, so equal input gives an equal picture on each run.
 */
#include "support/green_screen.h"

#include <algorithm>
#include <cmath>

namespace {

// A repeatable value in [-1, 1] for a pixel: sensor noise.
double Noise(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double>((h ^ (h >> 16)) & 0xFFFFu) / 32767.5 - 1.0;
}

}  // namespace

Image InFrontOfCloth(const Image& subject, const std::uint8_t cloth[3]) {
    Image out;
    out.Resize(subject.width, subject.height);
    for (int y = 0; y < subject.height; ++y)
        for (int x = 0; x < subject.width; ++x) {
            const double u = (x + 0.5) / subject.width - 0.5;
            const double v = (y + 0.5) / subject.height - 0.5;
            // Lights aimed at the middle, and soft vertical folds.
            const double light = 1.1 - 0.5 * (u * u + v * v) + 0.06 * std::sin(u * 19.0 + v * 3.0);
            const std::uint8_t* s = subject.Pixel(x, y);
            std::uint8_t* p = out.Pixel(x, y);
            const double behind = 1.0 - s[3] / 255.0;
            for (int c = 0; c < 3; ++c) {
                // Light is 1.1 in the middle and about 0.85 in the corners, give or take 0.06 for
                // the folds. x * 3 + c gives each channel its own noise.
                const double back = cloth[c] * light + 4.0 * Noise(x * 3 + c, y);
                // The subject is premultiplied, so only the cloth is weighted.
                p[c] = static_cast<std::uint8_t>(std::clamp(std::lround(s[c] + back * behind), 0L, 255L));
            }
            p[3] = 255;
        }
    return out;
}
