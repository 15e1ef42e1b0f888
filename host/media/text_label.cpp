/*
 * Draws one line of text by turning it into rectangles with stb_easy_font and filling them
 * straight into the image. The text is first reduced to printable ASCII, then shortened until it
 * fits and centred. Filling is clipped to the image on all sides and to the box horizontally, so
 * labels side by side do not run into each other.
 */
#include "host/media/text_label.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <stb/stb_easy_font.h>

namespace {

// stb's font is printable ASCII only; anything else shows as "?".
std::string Printable(const std::string& text) {
    std::string out;
    for (char c : text) out += (c >= 32 && c < 127) ? c : '?';
    return out;
}

// Takes the text by value because stb asks for a writable char pointer.
int Width(std::string text) { return stb_easy_font_width(text.data()); }

}  // namespace

void DrawLabel(Image& image, int x, int y, int width, const std::string& text, int scale,
               const std::uint8_t rgb[3]) {
    std::string line = Printable(text);
    // The first round swaps the last four characters for dots, and later rounds remove the dots
    // plus one more character: "abcdefgh" becomes "abcd...", then "abc...". Each round is one
    // shorter, so the loop ends at "..." at the latest.
    while (line.size() > 3 && Width(line) * scale > width)
        line = line.substr(0, line.size() - 4) + "...";
    // When even the shortened text is too wide, max keeps its start at the box's left edge.
    const int left = x + std::max(0, (width - Width(line) * scale) / 2);

    // Each glyph is a few axis-aligned quads on the font's pixel grid.
    struct Vertex {
        // This 16-byte layout is the one stb writes, so its fields must keep their order and size.
        float x, y, z;
        std::uint8_t colour[4];
    };
    // Room for 16 quads per character plus 16 spare; stb is told the size in bytes and returns the
    // number of quads.
    std::vector<Vertex> quads(line.size() * 64 + 64);
    const int count = stb_easy_font_print(0.0f, 0.0f, line.data(), nullptr, quads.data(),
                                          static_cast<int>(quads.size() * sizeof(Vertex)));
    for (int q = 0; q < count; ++q) {
        // Corners 0 and 2 of a quad are opposite, top left and bottom right, which is enough for
        // an upright rectangle.
        const Vertex* v = &quads[static_cast<std::size_t>(q) * 4];
        const int x0 = left + static_cast<int>(std::lround(v[0].x * static_cast<float>(scale)));
        const int y0 = y + static_cast<int>(std::lround(v[0].y * static_cast<float>(scale)));
        const int x1 = left + static_cast<int>(std::lround(v[2].x * static_cast<float>(scale)));
        const int y1 = y + static_cast<int>(std::lround(v[2].y * static_cast<float>(scale)));
        for (int py = std::max(0, y0); py < std::min(image.height, y1); ++py)
            for (int px = std::max({0, x0, x}); px < std::min({image.width, x1, x + width}); ++px) {
                std::uint8_t* p = image.Pixel(px, py);
                p[0] = rgb[0];
                p[1] = rgb[1];
                p[2] = rgb[2];
                p[3] = 255;
            }
    }
}
