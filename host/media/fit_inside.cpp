#include "host/media/fit_inside.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Tap {
    int source;
    float weight;
};

// The source samples behind each of `out` samples covering `in` source
// samples. Shrinking averages every source sample under an output sample,
// weighted by how much of it is covered, so thin lines do not shimmer away;
// enlarging interpolates linearly between the two nearest samples.
std::vector<std::vector<Tap>> Taps(int in, int out) {
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(out));
    const double scale = static_cast<double>(in) / out;
    for (int o = 0; o < out; ++o) {
        std::vector<Tap>& list = taps[static_cast<std::size_t>(o)];
        if (scale >= 1.0) {
            const double from = o * scale;
            const double to = from + scale;
            const int last = std::min(in, static_cast<int>(std::ceil(to)));
            for (int s = static_cast<int>(std::floor(from)); s < last; ++s) {
                const double cover =
                    std::min(to, s + 1.0) - std::max(from, static_cast<double>(s));
                if (cover > 0.0) list.push_back({s, static_cast<float>(cover / scale)});
            }
        } else {
            const double centre = (o + 0.5) * scale - 0.5;
            const int left = static_cast<int>(std::floor(centre));
            const float right = static_cast<float>(centre - left);
            list.push_back({std::clamp(left, 0, in - 1), 1.0f - right});
            list.push_back({std::clamp(left + 1, 0, in - 1), right});
        }
    }
    return taps;
}

// picture resampled to width x height; premultiplied colour may be averaged
// directly, which keeps edges against transparency free of dark fringes.
Image Resample(const Image& picture, int width, int height) {
    const auto across = Taps(picture.width, width);
    const auto down = Taps(picture.height, height);
    // Rows first, into floats, then columns.
    const auto at = [width](int x, int y) {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)) * 4;
    };
    std::vector<float> rows(at(0, picture.height));
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < width; ++x) {
            float* sum = &rows[at(x, y)];
            for (const Tap& t : across[static_cast<std::size_t>(x)]) {
                const std::uint8_t* p = picture.Pixel(t.source, y);
                for (int c = 0; c < 4; ++c) sum[c] += t.weight * p[c];
            }
        }
    Image out;
    out.Resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (const Tap& t : down[static_cast<std::size_t>(y)]) {
                const float* p = &rows[at(x, t.source)];
                for (int c = 0; c < 4; ++c) sum[c] += t.weight * p[c];
            }
            std::uint8_t* q = out.Pixel(x, y);
            for (int c = 0; c < 4; ++c)
                q[c] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[c]), 0L, 255L));
        }
    return out;
}

}  // namespace

Image FitInside(const Image& picture, int outWidth, int outHeight) {
    if (picture.width == outWidth && picture.height == outHeight) return picture;
    const FitRect r = FitPlacement(picture.width, picture.height, outWidth, outHeight);
    const Image scaled = (r.width == picture.width && r.height == picture.height)
                             ? picture
                             : Resample(picture, r.width, r.height);
    Image out;
    out.Resize(outWidth, outHeight);  // transparent: premultiplied zero
    for (int y = 0; y < r.height; ++y)
        std::copy(scaled.Pixel(0, y), scaled.Pixel(0, y) + static_cast<std::size_t>(r.width) * 4,
                  out.Pixel(r.x, r.y + y));
    return out;
}
