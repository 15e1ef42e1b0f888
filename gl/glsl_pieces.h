#pragma once
// Named GLSL pieces pasted into program texts at "//#include NAME" markers.
// The toolkit's own library (common, snoise) is always available; a program
// may bring a table of further pieces of its own.
#include <cstddef>
#include <string>
#include <string_view>

namespace fx {

struct GlslPiece {
    std::string_view name;
    std::string_view text;
};

// A table of pieces, searched after the toolkit's own.
struct GlslLibrary {
    const GlslPiece* pieces = nullptr;
    std::size_t count = 0;
};

// Pastes each piece in place of the first marker naming it; later markers of
// the same name stay comments. Pieces must not carry markers themselves.
std::string ExpandIncludes(std::string_view source, GlslLibrary extra = {});

}  // namespace fx
