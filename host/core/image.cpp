/*
 * Does integer arithmetic on 8-bit RGBA images. Premultiply and Unpremultiply work in place, while
 * OverBackground and ResizeNearest return a new image; OverBackground expects a source that is
 * already premultiplied.
 */
#include "host/core/image.h"

void Premultiply(Image& image) {
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const unsigned a = image.rgba[i + 3];
        // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
        for (int c = 0; c < 3; ++c)
            image.rgba[i + c] = static_cast<std::uint8_t>((image.rgba[i + c] * a + 127) / 255);
    }
}

void Unpremultiply(Image& image) {
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const unsigned a = image.rgba[i + 3];
        // Alpha 0 gives black, as no colour can be recovered. Rounding makes the round trip
        // inexact: 100 at alpha 128 gives 25564 / 128 = 199, not 200.
        for (int c = 0; c < 3; ++c) {
            // A colour above its alpha is not a valid premultiplied pixel; clamp it.
            const unsigned v = a ? (image.rgba[i + c] * 255u + a / 2) / a : 0u;
            image.rgba[i + c] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
        }
    }
}

Image OverBackground(const Image& src, const Image* background, const std::uint8_t rgb[3]) {
    Image out;
    out.Resize(src.width, src.height);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            const std::uint8_t* s = src.Pixel(x, y);
            // Read at the source's coordinates, so a background must cover the source's size; its
            // own alpha is ignored.
            const std::uint8_t* b = background ? background->Pixel(x, y) : rgb;
            std::uint8_t* o = out.Pixel(x, y);
            const unsigned inv = 255u - s[3];
            for (int c = 0; c < 3; ++c) {
                const unsigned v = s[c] + (b[c] * inv + 127) / 255;
                o[c] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
            }
            o[3] = 255;
        }
    return out;
}

Image ResizeNearest(const Image& image, int width, int height) {
    Image out;
    out.Resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The wider product cannot overflow, and the result stays below image.width: from 10
            // pixels to 4, x = 3 reads column 30 / 4 = 7.
            const int sx = static_cast<int>(static_cast<long long>(x) * image.width / width);
            const int sy = static_cast<int>(static_cast<long long>(y) * image.height / height);
            const std::uint8_t* s = image.Pixel(sx, sy);
            std::uint8_t* o = out.Pixel(x, y);
            for (int c = 0; c < 4; ++c) o[c] = s[c];
        }
    return out;
}
