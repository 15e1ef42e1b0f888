#pragma once
// How far two 8-bit pictures of one size are apart, and pictures that show it
// to a person: a difference picture and a side-by-side sheet.
#include <vector>

#include "host/core/image.h"

struct PictureDifference {
    int largest = 0;     // largest difference of any channel, 0 to 255
    double mean = 0.0;   // mean difference over every channel of every pixel
    int pixels = 0;      // pixels where some channel differs at all
};

// Both pictures must have the same size.
PictureDifference ComparePictures(const Image& a, const Image& b);

// Opaque grey: each pixel's largest channel difference, magnified so that a
// difference of one level still shows.
Image DifferencePicture(const Image& a, const Image& b);

// Pictures of one height side by side on an opaque sheet, with a gap between
// them. Premultiplied colour is shown as it is, which is the picture over black.
Image SideBySide(const std::vector<Image>& pictures);
