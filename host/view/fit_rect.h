#pragma once
// Where a picture of one size sits inside an area of another: as large as fits,
// its aspect kept, centred.

struct FitRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The rectangle of a width × height picture fitted into areaWidth × areaHeight
// (origin at the area's corner); empty when either size is not positive.
FitRect FitInside(int areaWidth, int areaHeight, int width, int height);
