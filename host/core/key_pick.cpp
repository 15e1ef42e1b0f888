#include "host/core/key_pick.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The border is this share of the picture's shorter side deep (at least two
// pixels): deep enough to outvote one noisy row, shallow enough to stay on
// the cloth around a subject framed in the middle.
constexpr int kBorderDepthShare = 40;
constexpr int kBorderDepthMin = 2;

// A cloth's farthest pixels from the key, in the folds and the light's
// fall-off, lie two to three times its median pixel's distance; the rest is
// for the middle, lit brighter than the border the pick sees. The median,
// because a subject reaching the border (shoulders at the bottom edge)
// would drag a mean or maximum its way.
constexpr float kSpreadFactor = 4.0f;
// A cloth filmed flat still has sensor and compression noise the border may
// not show (a generated backdrop): the least similarity a pick gives, in
// the knobs' units.
constexpr float kLeastSimilarity = 40.0f;

constexpr float kToKnob = 1000.0f;

// Not std::hypot: glibc 2.35 gave hypot and hypotf new symbol versions, and
// fxhost must keep to the glibc 2.34 that INSTALL.txt names. Chroma parts are
// small, so the squares cannot overflow; in double, the float result is as exact.
float Distance(float x, float y) {
    const double dx = x, dy = y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

float Median(std::vector<float> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

float Luma(const float rgb[3]) { return 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2]; }

// The colour of brightness y and chroma c: KeyChroma undone.
void FromLumaChroma(float y, const float c[2], float rgb[3]) {
    const float scale = 255.0f / 224.0f;
    const float b = y + c[0] * scale * 1.8556f;
    const float r = y + c[1] * scale * 1.5748f;
    const float g = (y - 0.2126f * r - 0.0722f * b) / 0.7152f;
    rgb[0] = std::clamp(r, 0.0f, 1.0f);
    rgb[1] = std::clamp(g, 0.0f, 1.0f);
    rgb[2] = std::clamp(b, 0.0f, 1.0f);
}

}  // namespace

bool PickKeyFromBorder(const Image& picture, ChromaKey& key, bool keepSimilarity,
                       std::string* error) {
    // The opaque picture's bounds: bars around it are the fitting's, not the camera's.
    int left = picture.width, top = picture.height, right = -1, bottom = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.Pixel(x, y)[3] == 255) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) {
        if (error)
            *error = "--key auto: the first frame has no opaque picture to read a backdrop from";
        return false;
    }
    const int depth = std::max(kBorderDepthMin,
                               std::min(right - left + 1, bottom - top + 1) / kBorderDepthShare);

    std::vector<float> lumas, cbs, crs;
    std::size_t borderPixels = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const bool border = x < left + depth || x > right - depth || y < top + depth ||
                                y > bottom - depth;
            const std::uint8_t* p = picture.Pixel(x, y);
            borderPixels += border;
            if (!border || p[3] != 255) continue;
            const float rgb[3] = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
            float c[2];
            KeyChroma(rgb, c);
            lumas.push_back(Luma(rgb));
            cbs.push_back(c[0]);
            crs.push_back(c[1]);
        }

    // A border mostly see-through is a subject already keyed (the built-in
    // performer, a PNG with alpha): there is no backdrop to read.
    if (2 * cbs.size() < borderPixels) {
        if (error)
            *error = "--key auto: the first frame is keyed already (its border is transparent)";
        return false;
    }

    // Each part's median on its own: the cloth's typical colour, whatever
    // share of the border a subject or a prop takes, short of half.
    const float chroma[2] = {Median(cbs), Median(crs)};
    FromLumaChroma(Median(lumas), chroma, key.color);
    if (keepSimilarity) return true;

    // The cloth's spread, from the border pixels nearer the key than halfway
    // to grey: a subject there is some other colour, and counting it would
    // widen the key toward that colour.
    float keyChroma[2];
    KeyChroma(key.color, keyChroma);
    const float halfwayToGrey = 0.5f * Distance(keyChroma[0], keyChroma[1]);
    std::vector<float> all, cloth;
    for (std::size_t i = 0; i < cbs.size(); ++i) {
        all.push_back(Distance(cbs[i] - keyChroma[0], crs[i] - keyChroma[1]));
        if (all.back() < halfwayToGrey) cloth.push_back(all.back());
    }
    const float spread = Median(cloth.empty() ? all : cloth);
    key.similarity = std::clamp(kSpreadFactor * spread * kToKnob, kLeastSimilarity, kKeyKnobMax);
    return true;
}

std::string KeyText(const ChromaKey& key) {
    char text[64];
    std::snprintf(text, sizeof text, "#%02x%02x%02x at similarity %.0f",
                  static_cast<unsigned>(std::lround(key.color[0] * 255.0f)),
                  static_cast<unsigned>(std::lround(key.color[1] * 255.0f)),
                  static_cast<unsigned>(std::lround(key.color[2] * 255.0f)),
                  static_cast<double>(key.similarity));
    return text;
}
