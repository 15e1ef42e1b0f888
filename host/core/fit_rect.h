#pragma once
// Where a picture lands inside an output of another shape, without
// distortion: scaled to touch two opposite edges, centred. Used to fit input
// pictures into the effect's size and the effect's output into a window.

struct FitRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where a width x height picture lands inside an outWidth x outHeight output
// (origin at the output's corner). A picture of the output's own shape fills
// it exactly; empty when either size is not positive.
FitRect FitPlacement(int width, int height, int outWidth, int outHeight);
