#pragma once
// A short line of text drawn into a picture, for labels under pictures (the
// values of a sweep). The font is stb's small segment font, built into fxhost:
// it needs no font file, so labels look the same on every machine.
#include <cstdint>
#include <string>

#include "host/core/image.h"

// The height of one line at scale 1, in pixels, with room below the baseline.
constexpr int kLabelLineHeight = 12;

// Draws text in rgb, opaque, centred in the box from x to x + width whose top
// is y, at an integer scale (each font pixel a scale × scale square). Text
// wider than the box drops characters from its end and shows "..." there.
void DrawLabel(Image& image, int x, int y, int width, const std::string& text, int scale,
               const std::uint8_t rgb[3]);
