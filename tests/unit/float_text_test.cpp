// The web build writes the shader's constants with fx::ShortestFloatText, where
// its standard library has no float to_chars; the native build keeps to_chars.
// Both must write the same text, or the two builds compile different programs.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <string>

#include "effect/stage_threshold.h"
#include "gl/float_text.h"

namespace {

std::string ToChars(float value) {
    char text[64] = {};
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

// Both forms and where they tie, exponents of one and two digits, values one
// step from a round number, the smallest and largest floats, and the constant
// the shaders carry.
const float kValues[] = {kStageOff, 0.001f,  0.0001f, 1e-05f,  0.5f,      1.0f,   10.0f,
                         100.0f,    1e5f,    1e6f,    123.456f, 0.1f,     0.3f,   1.0f / 3.0f,
                         -2.5f,     -0.0f,   0.0f,    1e-38f,  1.17549435e-38f, 3.4028235e38f,
                         1e-45f,    16777216.0f,      0.00012345f, 65504.0f, 2.0e-3f};

TEST(ShortestFloatText, WritesWhatToCharsWrites) {
    for (const float value : kValues) {
        SCOPED_TRACE(ToChars(value));
        EXPECT_EQ(fx::ShortestFloatText(value), ToChars(value));
    }
}

TEST(ShortestFloatText, ReadsBackExactly) {
    for (float value = 1e-6f; value < 1e6f; value *= 1.37f) {
        const std::string text = fx::ShortestFloatText(value);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
        EXPECT_EQ(text, ToChars(value));
    }
}

}  // namespace
