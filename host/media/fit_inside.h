#pragma once
// Fitting a picture into the output without distorting it: scaled to touch
// two opposite edges, centred, with transparent bars on the other two.
#include "host/core/fit_rect.h"
#include "host/core/image.h"

// picture (premultiplied) fitted inside outWidth x outHeight. A picture that
// already has that size is returned unchanged, pixel for pixel.
Image FitInside(const Image& picture, int outWidth, int outHeight);
