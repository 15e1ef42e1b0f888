#pragma once
// Running a fragment program over a small float target and reading it back.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "gl/draw_context.h"
#include "gl/render_target.h"
#include "gl/shader_program.h"

namespace testgl {

using Vec4 = std::array<float, 4>;

// RGBA pixels, row 0 at the bottom as GL stores them.
struct FloatImage {
    int width = 0;
    int height = 0;
    std::vector<float> rgba;

    Vec4 at(int x, int y) const {
        const float* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// Reads a texture's level 0 as floats.
FloatImage ReadTexture(GLuint texture, int width, int height);

// Reads the colour attachment of a render target.
FloatImage ReadTarget(const fx::RenderTarget& target);

// Runs draw in a frame of a fresh draw context with a fresh width × height
// RGBA32F target bound, then reads the target back.
FloatImage RenderInto(int width, int height, const std::function<void(fx::DrawContext&)>& draw);

// Draws the fullscreen triangle with program into a fresh width × height
// RGBA32F target; setup runs after the program is bound (uniforms, textures).
FloatImage RenderFullscreen(fx::ShaderProgram& program, int width, int height,
                            const std::function<void()>& setup = {});

// Makes an RGBA32F texture from pixels (row 0 at the bottom); the caller deletes it.
GLuint MakeFloatTexture(int width, int height, const std::vector<float>& rgba,
                        GLenum filter = GL_NEAREST);

// Evaluates a GLSL expression of the shared library at each point: inside the
// expression, P is the point's vec4. Extra declarations go before main.
std::vector<Vec4> EvalGLSL(const std::string& expression, const std::vector<Vec4>& points,
                           const std::string& declarations = "");

// True when every value of the image is finite.
bool AllFinite(const FloatImage& image);

}  // namespace testgl
