/*
 * Builds the final GLSL text by string replacement: ExpandIncludes copies the source, then passes
 * each piece, the toolkit's before the caller's, to ReplaceFirst.
 */
#include "gl/glsl_pieces.h"

#include "shaders/common.glsl.h"
#include "shaders/snoise.glsl.h"

namespace fx {
namespace {

constexpr std::string_view kMarker = "//#include ";

void ReplaceFirst(std::string& text, const GlslPiece& piece) {
    std::string marker(kMarker);
    marker += piece.name;
    const std::size_t at = text.find(marker);
    // For a piece named "snoise", the text "//#include snoise" gives way to the piece's text;
    // without that marker nothing changes.
    if (at != std::string::npos) text.replace(at, marker.size(), piece.text);
}

}  // namespace

std::string ExpandIncludes(std::string_view source, GlslLibrary extra) {
    static const GlslPiece kToolkit[] = {{"common", kCommonGLSL}, {"snoise", kSnoiseGLSL}};
    std::string text(source);
    for (const GlslPiece& piece : kToolkit) ReplaceFirst(text, piece);
    for (std::size_t i = 0; i < extra.count; ++i) ReplaceFirst(text, extra.pieces[i]);
    return text;
}

}  // namespace fx
