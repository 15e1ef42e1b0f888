// Where fxhost puts a picture inside an output of other proportions, and what
// the resampled picture holds.
#include <gtest/gtest.h>

#include "host/media/fit_inside.h"

namespace {

struct PlacementCase {
    int width, height, outWidth, outHeight;
    FitRect expected;
};

TEST(FitInside, PlacementKeepsProportionsAndCentres) {
    const PlacementCase cases[] = {
        {64, 36, 64, 36, {0, 0, 64, 36}},         // same size
        {32, 18, 1280, 720, {0, 0, 1280, 720}},   // same proportions, larger
        {40, 40, 64, 36, {14, 0, 36, 36}},        // square in wide: bars left and right
        {1920, 1080, 100, 100, {0, 22, 100, 56}}, // 56.25 rounds down
        {1080, 1920, 100, 100, {22, 0, 56, 100}},
        {3, 2, 10, 10, {0, 1, 10, 7}},            // 6.67 rounds up; the odd row goes below
        {5000, 1, 64, 36, {0, 17, 64, 1}},        // never thinner than a pixel
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " +
                     std::to_string(c.outWidth) + "x" + std::to_string(c.outHeight));
        const FitRect r = FitPlacement(c.width, c.height, c.outWidth, c.outHeight);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

Image Filled(int width, int height, std::uint8_t value) {
    Image image;
    image.Resize(width, height);
    std::fill(image.rgba.begin(), image.rgba.end(), value);
    return image;
}

TEST(FitInside, SameSizeIsReturnedUntouched) {
    Image picture = Filled(5, 3, 0);
    for (std::size_t i = 0; i < picture.rgba.size(); ++i)
        picture.rgba[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(FitInside(picture, 5, 3).rgba, picture.rgba);
}

TEST(FitInside, ShrinkingAveragesWhatItCovers) {
    // Stripes one pixel wide, black and white: halved they are an even grey,
    // not a pick of one colour.
    Image stripes = Filled(8, 8, 255);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; x += 2)
            for (int c = 0; c < 3; ++c) stripes.Pixel(x, y)[c] = 0;
    const Image half = FitInside(stripes, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_NEAR(half.Pixel(x, y)[0], 128, 1) << x << "," << y;
            EXPECT_EQ(half.Pixel(x, y)[3], 255) << x << "," << y;
        }
}

TEST(FitInside, BarsAreTransparentAndThePictureOpaque) {
    const Image fitted = FitInside(Filled(10, 10, 255), 16, 8);
    const FitRect r = FitPlacement(10, 10, 16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
            const std::uint8_t* p = fitted.Pixel(x, y);
            EXPECT_EQ(p[3], inside ? 255 : 0) << x << "," << y;
            if (!inside) {
                EXPECT_EQ(p[0] + p[1] + p[2], 0) << "premultiplied bars carry no colour";
            }
        }
}

}  // namespace
