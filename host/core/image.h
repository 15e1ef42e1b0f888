#pragma once
// An 8-bit RGBA picture, rows top to bottom.
#include <cstdint>
#include <vector>

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    void Resize(int w, int h) {
        width = w;
        height = h;
        rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    }
    std::uint8_t* Pixel(int x, int y) {
        return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)) * 4];
    }
    const std::uint8_t* Pixel(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)) * 4];
    }
};

// Straight alpha to premultiplied, in place.
void Premultiply(Image& image);
// Premultiplied to straight alpha, in place: what PNG and PAM files store.
void Unpremultiply(Image& image);
// A premultiplied picture laid over an opaque background (same size) or colour.
Image OverBackground(const Image& premultiplied, const Image* background, const std::uint8_t rgb[3]);
// Nearest-neighbour resize, for backgrounds and inputs of another size.
Image ResizeNearest(const Image& image, int width, int height);
