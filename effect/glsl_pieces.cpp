#include "effect/glsl_pieces.h"

#include <charconv>
#include <iterator>
#include <string>

#include "effect/stage_threshold.h"
#include "gl/float_text.h"
#include "shaders/clump.glsl.h"
#include "shaders/flow_field.glsl.h"
#include "shaders/picture_uv.glsl.h"

namespace {

// The shortest decimal text that reads back as exactly kStageOff.
// A standard library without float to_chars (the web build's) writes the
// same text through the portable formatter (tests/unit/float_text_test.cpp).
std::string StageOffText() {
#if defined(__cpp_lib_to_chars)
    char number[32] = {};
    const std::to_chars_result written = std::to_chars(number, number + sizeof number, kStageOff);
    std::string text(number, written.ptr);
#else
    std::string text = fx::ShortestFloatText(kStageOff);
#endif
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return "\nconst float kStageOff = " + text + ";\n";
}

}  // namespace

fx::GlslLibrary SilkrunPieces() {
    // Static, like the table below, so that what the returned library refers to outlives this
    // call.
    static const std::string stageOff = StageOffText();
    static const fx::GlslPiece pieces[] = {
        {"picture_uv", silkrun::kPictureUVGLSL},
        {"flow_field", silkrun::kFlowFieldGLSL},
        {"clump", silkrun::kClumpGLSL},
        {"stage_off", stageOff},
    };
    return {pieces, std::size(pieces)};
}
