#pragma once
// --key auto: the backdrop's colour read from the picture's own border, where
// a camera framed on a cloth sees mostly cloth, and a similarity wide enough
// to take the whole border out and little beyond it.
#include <string>

#include "host/core/chroma_key.h"
#include "host/core/image.h"

// picture: premultiplied; transparent bars (a picture fitted inside another
// size) are no part of it. Sets key.color and, unless keepSimilarity,
// key.similarity; false with a message when the border is not opaque (no
// picture yet, or one keyed already).
bool PickKeyFromBorder(const Image& picture, ChromaKey& key, bool keepSimilarity,
                       std::string* error);

// "#rrggbb at similarity N": what a pick chose, as the options would say it.
std::string KeyText(const ChromaKey& key);
