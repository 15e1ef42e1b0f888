/*
 * Measures and shows how far two 8-bit pictures differ. Both comparisons walk the RGBA bytes four
 * at a time and take a pixel's difference as that of its worst channel, alpha included. They index
 * the second picture with offsets from the first, which is why the sizes must match.
 */
#include "support/picture_difference.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A one-level difference shows as dark grey, sixteen levels and more as white.
constexpr int kMagnify = 16;
constexpr int kGap = 2;
constexpr std::uint8_t kGapGrey = 96;

}  // namespace

PictureDifference ComparePictures(const Image& a, const Image& b) {
    PictureDifference d;
    double total = 0.0;
    for (std::size_t p = 0; p + 3 < a.rgba.size(); p += 4) {
        int worst = 0;
        for (std::size_t c = 0; c < 4; ++c) {
            const int diff = std::abs(static_cast<int>(a.rgba[p + c]) - static_cast<int>(b.rgba[p + c]));
            worst = std::max(worst, diff);
            total += diff;
        }
        d.largest = std::max(d.largest, worst);
        if (worst > 0) ++d.pixels;
    }
    // The mean is per channel, not per pixel: one pixel off by 8 in a single channel gives 2 in a
    // one-pixel picture. Empty pictures keep the mean at 0.
    if (!a.rgba.empty()) d.mean = total / static_cast<double>(a.rgba.size());
    return d;
}

Image DifferencePicture(const Image& a, const Image& b) {
    Image out;
    out.Resize(a.width, a.height);
    for (std::size_t p = 0; p + 3 < out.rgba.size(); p += 4) {
        int worst = 0;
        for (std::size_t c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(static_cast<int>(a.rgba[p + c]) -
                                             static_cast<int>(b.rgba[p + c])));
        const auto grey = static_cast<std::uint8_t>(std::min(255, worst * kMagnify));
        out.rgba[p] = out.rgba[p + 1] = out.rgba[p + 2] = grey;
        out.rgba[p + 3] = 255;
    }
    return out;
}

Image SideBySide(const std::vector<Image>& pictures) {
    Image sheet;
    if (pictures.empty()) return sheet;
    int width = 0;
    for (const Image& p : pictures) width += p.width;
    // Gaps lie only between pictures, so two of width 100 make a sheet 202 wide.
    width += kGap * static_cast<int>(pictures.size() - 1);
    // The first picture sets the height. A taller one is cropped to it, and a shorter one leaves
    // gap grey in the rows it lacks.
    const int height = pictures.front().height;
    sheet.Resize(width, height);
    for (std::size_t p = 0; p < sheet.rgba.size(); p += 4) {
        sheet.rgba[p] = sheet.rgba[p + 1] = sheet.rgba[p + 2] = kGapGrey;
        sheet.rgba[p + 3] = 255;
    }
    int left = 0;
    for (const Image& picture : pictures) {
        for (int y = 0; y < std::min(height, picture.height); ++y)
            for (int x = 0; x < picture.width; ++x) {
                const std::uint8_t* from = picture.Pixel(x, y);
                std::uint8_t* to = sheet.Pixel(left + x, y);
                to[0] = from[0];
                to[1] = from[1];
                // Alpha is not copied, so the sheet keeps the 255 set above.
                to[2] = from[2];
            }
        left += picture.width + kGap;
    }
    return sheet;
}
