#pragma once
// A keyed subject put back in front of a coloured cloth, as a camera films a
// performer before a green screen: the cloth lit unevenly (brighter in the
// middle, darker in its folds) with sensor noise, the subject's soft edge
// mixed with it. The input for tests of keying.
#include <cstdint>

#include "host/core/image.h"

// subject: premultiplied with alpha. Returns an opaque picture of its size.
Image InFrontOfCloth(const Image& subject, const std::uint8_t cloth[3]);

// A studio's chroma green and blue, not the pure hues a key names.
constexpr std::uint8_t kStudioGreen[3] = {40, 170, 70};
constexpr std::uint8_t kStudioBlue[3] = {30, 70, 190};
