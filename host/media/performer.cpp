/*
 * Draws a swaying head-and-shoulders figure by formula, so the same size and time give the same
 * picture. For each pixel MakePerformer takes signed distances to a few ellipses and a box, and
 * the smallest one decides the outline. Smoothstep turns distance into soft coverage, Mix layers
 * the colours, and the result is stored premultiplied.
 */
#include "host/media/performer.h"

#include <algorithm>
#include <cmath>

namespace {

struct Vec2 {
    double x, y;
};

// Eases from 0 at e0 to 1 at e1 and stays flat outside; halfway gives exactly 0.5. e0 and e1 must
// differ.
double Smoothstep(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Approximate signed distance to an ellipse (negative inside).
double Ellipse(Vec2 p, Vec2 c, Vec2 r) {
    // Measures in units of the radii, where the outline is at 1, then scales by the smaller
    // radius. This is exact for a circle and approximate otherwise.
    const double nx = (p.x - c.x) / r.x;
    const double ny = (p.y - c.y) / r.y;
    return (std::sqrt(nx * nx + ny * ny) - 1.0) * std::min(r.x, r.y);
}

// Signed distance to an axis-aligned box: outside, the straight line to the nearest side or
// corner; inside, minus the distance to the nearest side.
double Box(Vec2 p, Vec2 c, Vec2 half) {
    const double dx = std::abs(p.x - c.x) - half.x;
    const double dy = std::abs(p.y - c.y) - half.y;
    const double ox = std::max(dx, 0.0), oy = std::max(dy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0);
}

double Mix(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

Image MakePerformer(int width, int height, double t) {
    Image image;
    image.Resize(width, height);
    // Both coordinates are divided by the height, so x runs from 0 to aspect and the figure keeps
    // its proportions at any width. At 1920x1080 the centre lies near 0.89.
    const double aspect = static_cast<double>(width) / std::max(height, 1);
    const double sway = 0.015 * std::sin(t * 0.9);
    const double cx = aspect * 0.5 + sway;
    const Vec2 head{cx + 0.008 * std::sin(t * 1.3), 0.62};
    // Edges soft over about two pixels of the picture.
    const double edge = 2.0 / std::max(height, 1);

    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            // Aspect space, y up, at the pixel centre.
            const Vec2 p{(col + 0.5) / height, 1.0 - (row + 0.5) / height};
            const double dHead = Ellipse(p, head, {0.105, 0.14});
            // Centred halfway between body and head, so the neck stays joined to both as they sway
            // apart.
            const double dNeck = Box(p, {Mix(cx, head.x, 0.5), 0.44}, {0.048, 0.09});
            const double dShoulders = Ellipse(p, {cx, 0.06}, {0.34, 0.27});
            const double skinD = std::min(dHead, dNeck);
            const double d = std::min(skinD, dShoulders);
            // Coverage is 1 at edge inside the outline, 0.5 on it and 0 at edge outside.
            const double alpha = 1.0 - Smoothstep(-edge, edge, d);
            // Skipped pixels keep what Resize put there, so this relies on a resized image
            // starting out transparent.
            if (alpha <= 0.0) continue;

            double r, g, b;
            // The shoulder ellipse tops out at 0.06 + 0.27 = 0.33; the limit of 0.36 leaves room
            // for its soft edge.
            if (dShoulders < skinD && p.y < 0.36) {
                // A dark teal top, lighter toward the collar.
                const double lift = Smoothstep(0.0, 0.33, p.y);
                r = Mix(0.08, 0.16, lift);
                g = Mix(0.22, 0.36, lift);
                b = Mix(0.28, 0.44, lift);
            } else {
                // Skin: warm, lit from above, shaded toward the sides of the face.
                const double side = std::clamp(std::abs(p.x - head.x) / 0.105, 0.0, 1.0);
                // Ranges from 0.60 low at the sides to 1.07 high in the middle, where red reaches
                // about 0.995.
                const double light = 0.82 + 0.25 * std::clamp((p.y - 0.35) / 0.42, 0.0, 1.0) -
                                     0.22 * side * side;
                r = 0.93 * light;
                g = 0.70 * light;
                b = 0.58 * light;
                // Cheeks, eyes and mouth.
                const double cheeks = std::min(Ellipse(p, {head.x - 0.05, 0.595}, {0.03, 0.02}),
                                               Ellipse(p, {head.x + 0.05, 0.595}, {0.03, 0.02}));
                // Capped at 0.35, so the cheeks tint the skin instead of covering it.
                const double blush = 0.35 * (1.0 - Smoothstep(-0.01, 0.01, cheeks));
                r = Mix(r, 0.95, blush);
                g = Mix(g, 0.55, blush);
                b = Mix(b, 0.55, blush);
                const double eyes = std::min(Ellipse(p, {head.x - 0.042, 0.645}, {0.02, 0.011}),
                                             Ellipse(p, {head.x + 0.042, 0.645}, {0.02, 0.011}));
                const double eye = 1.0 - Smoothstep(-edge, edge, eyes);
                r = Mix(r, 0.12, eye);
                g = Mix(g, 0.09, eye);
                b = Mix(b, 0.08, eye);
                const double mouth = Ellipse(p, {head.x, 0.56}, {0.034, 0.009});
                const double lips = 1.0 - Smoothstep(-edge, edge, mouth);
                r = Mix(r, 0.62, lips);
                g = Mix(g, 0.22, lips);
                b = Mix(b, 0.24, lips);
            }
            std::uint8_t* o = image.Pixel(col, row);
            // Colour is multiplied by coverage before rounding: 0.5 at alpha 0.5 is stored as 64,
            // beside an alpha of 128.
            o[0] = static_cast<std::uint8_t>(std::lround(std::clamp(r, 0.0, 1.0) * alpha * 255.0));
            o[1] = static_cast<std::uint8_t>(std::lround(std::clamp(g, 0.0, 1.0) * alpha * 255.0));
            o[2] = static_cast<std::uint8_t>(std::lround(std::clamp(b, 0.0, 1.0) * alpha * 255.0));
            o[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0));
        }
    }
    return image;
}
