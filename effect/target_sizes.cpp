/*
 * Derives render target sizes from the output size and the quality index. StrandSize caps the long
 * side while LightSize caps the area, so the two can differ at one quality; neither enlarges the
 * output beyond the 16-texel floor. CombSize starts from StrandSize and needs its size before that
 * floor, and FlowHeight depends on the aspect ratio alone.
 */
#include "effect/target_sizes.h"

#include <algorithm>
#include <cmath>

namespace {

float LongSideLimit(int quality) {
    switch (quality) {
        case 1: return 1280.0f;
        case 2: return 1920.0f;
        case 4: return 1073741824.0f;  // 2^30: no limit in practice
        default: return 2560.0f;
    }
}

double PixelBudget(int quality) {
    if (quality == 1) return 921600.0;          // 1280 x 720
    return quality <= 2 ? 2073600.0 : 3686400.0;  // 1920 x 1080, 2560 x 1440
}

}  // namespace

int QualityIndex(float qualityValue) { return static_cast<int>(qualityValue + 0.5f); }

Size2 StrandSize(int width, int height, int quality, Size2* unclamped) {
    const float longSide = static_cast<float>(std::max(width, height));
    // For 3840 x 2160 at quality 2, s is 0.5 and the result 1920 x 1080.
    const float s = std::min(LongSideLimit(quality) / longSide, 1.0f);
    const int ai = static_cast<int>(std::round(static_cast<float>(width) * s));
    const int aj = static_cast<int>(std::round(static_cast<float>(height) * s));
    if (unclamped) *unclamped = Size2{ai, aj};
    return Size2{std::max(ai, 16), std::max(aj, 16)};
}

Size2 CombSize(int width, int height, int quality) {
    Size2 raw{};
    const Size2 strand = StrandSize(width, height, quality, &raw);
    if (quality > 2) return strand;
    // Each side is halved only from 34 up, where the half is at least 17; smaller sides take the
    // 16-texel minimum directly.
    return Size2{raw.width > 33 ? strand.width / 2 : 16, raw.height > 33 ? strand.height / 2 : 16};
}

Size2 LightSize(int width, int height, int quality) {
    const double w = static_cast<double>(width);
    const double h = static_cast<double>(height);
    const double pixels = w * h;
    double m = 1.0;
    if (pixels > 1.0) {
        // The square root spreads an area ratio over both sides: 3840 x 2160 at quality 1 has a
        // ratio of 1/9, so m is 1/3 and the size 1280 x 720. The test above keeps an empty output
        // from dividing by zero.
        m = std::sqrt(PixelBudget(quality) / pixels);
        if (m >= 1.0) m = 1.0;
    }
    return Size2{std::max(16, static_cast<int>(std::round(w * m))),
                 std::max(16, static_cast<int>(std::round(h * m)))};
}

int FlowHeight(float aspect) {
    const float width = static_cast<float>(kFlowWidth);
    // An aspect of 16:9 gives 144. At 0.25 or less the fixed 1024 avoids dividing by a tiny or
    // zero aspect, and the clamp then makes it 512.
    const int h = static_cast<int>(std::round(aspect > 0.25f ? width / aspect : 1024.0f));
    return std::clamp(h, 16, 512);
}
