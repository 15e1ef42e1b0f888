#pragma once
// Shared pieces of the pass tests: a fixture that builds pass programs and
// frees the textures a test makes, and the few library formulas the expected
// values need, evaluated in float the way the GLSL library spells them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <vector>

#include "effect/glsl_pieces.h"
#include "gl/draw_context.h"
#include "gl/gl_api.h"
#include "gl/shader_program.h"
#include "gl/texture.h"
#include "support/gl_test_environment.h"
#include "support/gpu_image.h"

namespace passtest {

using testgl::Vec4;

struct V2 {
    float x = 0.0f;
    float y = 0.0f;
};

inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
inline V2 operator*(V2 a, V2 b) { return {a.x * b.x, a.y * b.y}; }
inline float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline float Length(V2 a) { return std::sqrt(Dot(a, a)); }
inline V2 Normalize(V2 a) { return a * (1.0f / Length(a)); }
// Counter-clockwise in the y-up frame.
inline V2 Rotate(V2 v, float a) {
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

inline float Fract(float x) { return x - std::floor(x); }
inline float Clamp(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }
inline float Mix(float a, float b, float t) { return a + (b - a) * t; }
inline float Smoothstep(float e0, float e1, float x) {
    const float t = Clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

inline float Hash11(float p) {
    float q = Fract(0.1031f * p);
    q = q * (q + 33.33f);
    q = q * (q + q);
    return Fract(q);
}

inline V2 Hash22(V2 p) {
    float tx = Fract(p.x * 0.1031f);
    float ty = Fract(p.y * 0.1030f);
    float tz = Fract(p.x * 0.0973f);
    const float d = tx * (ty + 33.33f) + ty * (tz + 33.33f) + tz * (tx + 33.33f);
    tx += d;
    ty += d;
    tz += d;
    return {Fract((tx + ty) * tz), Fract((tx + tz) * ty)};
}

// How far a GPU hash may sit from these: hash11 magnifies a last-bit
// difference in its argument about 500 times, and hash22's products reach 1e4,
// so a driver that fuses or reorders the arithmetic moves the result by a few
// thousandths (Mesa's llvmpipe matches hash11 bit for bit and hash22 to 4e-3).
// Tests skip cases where a threshold or floor lies within this slack; value
// comparisons are as tight as llvmpipe allows.
constexpr float kHash11Slack = 1e-2f;
constexpr float kHash22Slack = 1e-2f;

// The flow field's controls, which the sim and flow passes share.
struct FlowField {
    float aspect = 1.0f;
    float time = 0.0f;
    V2 centre{0.5f, 0.5f};
    V2 size{0.6f, 0.7f};
    float grav = 0.0f;
    float turb = 0.0f;
    float swirl = 0.0f;
    float wind = 0.0f;
    float scale = 1.5f;
    float kick = 0.0f;
    V2 down{0.0f, -1.0f};
    V2 windDir{1.0f, 0.0f};
};

inline void SetFlowFieldUniforms(fx::ShaderProgram& p, const FlowField& f) {
    p.SetFloat("uAspect", f.aspect);
    p.SetFloat("uTime", f.time);
    p.SetVec4("uArea", f.centre.x, f.centre.y, f.size.x, f.size.y);
    p.SetFloat("uGrav", f.grav);
    p.SetFloat("uTurb", f.turb);
    p.SetFloat("uSwirl", f.swirl);
    p.SetFloat("uWind", f.wind);
    p.SetFloat("uScale", f.scale);
    p.SetFloat("uKick", f.kick);
    p.SetVec2("uDown", f.down.x, f.down.y);
    p.SetVec2("uWindDir", f.windDir.x, f.windDir.y);
}

class PassTest : public testgl::GLTest {
protected:
    void TearDown() override {
        for (GLuint id : textures_) glDeleteTextures(1, &id);
        textures_.clear();
        for (fx::ShaderProgram& p : programs_) p.Release();
    }

    // Builds a pass program; a failed build fails the test with the driver's text.
    fx::ShaderProgram& Build(const char* fragment, const char* name, const char* vertex = nullptr) {
        programs_.emplace_back();
        fx::ShaderProgram& p = programs_.back();
        EXPECT_TRUE(p.Build(fragment, name, vertex, SilkrunPieces())) << name << ":\n" << p.log();
        return p;
    }

    // An RGBA32F texture from rows of pixels, row 0 at the bottom; freed after the test.
    GLuint Texture(int width, int height, const std::vector<float>& rgba,
                   GLenum filter = GL_NEAREST, GLenum wrap = GL_CLAMP_TO_EDGE,
                   bool mipmaps = false) {
        fx::Texture t;
        EXPECT_TRUE(t.Create(width, height, GL_RGBA32F, filter, wrap, rgba.data(), GL_RGBA,
                             GL_FLOAT, mipmaps));
        textures_.push_back(t.id);
        return t.id;
    }

    // A texture of one colour.
    GLuint Flat(int width, int height, Vec4 c, GLenum filter = GL_NEAREST) {
        std::vector<float> rgba;
        for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), c.begin(), c.end());
        return Texture(width, height, rgba, filter);
    }

    // A texture whose texel (x, y) holds f(u, v) at the texel centre.
    template <class F>
    GLuint Painted(int width, int height, F f, GLenum filter = GL_NEAREST,
                   GLenum wrap = GL_CLAMP_TO_EDGE) {
        std::vector<float> rgba;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Vec4 c = f((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                                 (static_cast<float>(y) + 0.5f) / static_cast<float>(height));
                rgba.insert(rgba.end(), c.begin(), c.end());
            }
        return Texture(width, height, rgba, filter, wrap);
    }

    // Draws instances triangle strips of 2 x k vertices into a fresh float
    // target cleared to clear, the way the frame draws strands: premultiplied
    // over when blend is on. setup runs with the program bound.
    testgl::FloatImage DrawStrips(fx::ShaderProgram& program, int width, int height, int k,
                                  int instances, const std::function<void()>& setup,
                                  bool blend = true, Vec4 clear = {0.0f, 0.0f, 0.0f, 0.0f}) {
        return testgl::RenderInto(width, height, [&](fx::DrawContext& draw) {
            glClearBufferfv(GL_COLOR, 0, clear.data());
            if (blend) draw.BlendPremultiplied();
            program.Use();
            if (setup) setup();
            glBindVertexArray(draw.vao);
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 2 * k, instances);
        });
    }

    static void Bind(int unit, GLuint texture) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, texture);
        glActiveTexture(GL_TEXTURE0);
    }

private:
    std::vector<GLuint> textures_;
    // A deque keeps the references Build hands out valid.
    std::deque<fx::ShaderProgram> programs_;
};

}  // namespace passtest
