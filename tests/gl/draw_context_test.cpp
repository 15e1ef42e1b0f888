// The per-frame draw state: blending, texture units, the fullscreen triangle
// and the clean state the frame bracket leaves for the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gl/draw_context.h"
#include "gl/gl_api.h"
#include "gl/shader_program.h"
#include "support/gl_test_environment.h"
#include "support/gpu_image.h"

namespace {

using testgl::gl;
using testgl::Vec4;

// Two blend equations other than GL's default of adding. A test sets one first, so a later reading
// of GL_FUNC_ADD shows that the context put it back itself.
constexpr hostgl::Enum kFuncMax = 0x8008;
constexpr hostgl::Enum kFuncReverseSubtract = 0x800B;

// Starts at -1 because GL leaves the output alone when it rejects a query. No check here expects
// -1, so a bad enum fails the comparison instead of passing as 0.
GLint Integer(hostgl::Enum name) {
    GLint value = -1;
    gl().GetIntegerv(name, &value);
    return value;
}

// Selects the unit and leaves it active, so a check of ACTIVE_TEXTURE has to come before the first
// call, and a bind that follows acts on this unit.
GLint BoundOnUnit(int unit, hostgl::Enum binding) {
    gl().ActiveTexture(hostgl::TEXTURE0 + static_cast<hostgl::Enum>(unit));
    return Integer(binding);
}

std::vector<GLint> Viewport() {
    GLint v[4] = {};
    gl().GetIntegerv(hostgl::VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
}

// Yields just a name. The texture object comes into being at its first bind, which also fixes its
// target, so one name can become a 2D texture and another a 2D array.
GLuint NewTexture() {
    GLuint texture = 0;
    gl().GenTextures(1, &texture);
    return texture;
}

class DrawContextTest : public testgl::GLTest {
protected:
    // A failed ASSERT in SetUp makes gtest skip the test body, so tests can draw without checking
    // the vertex array. A core profile context refuses draws while none is bound.
    void SetUp() override {
        testgl::GLTest::SetUp();
        ASSERT_TRUE(draw_.CreateVertexArray());
    }
    // Ends the frame even when the test has done so already, because a failed ASSERT can leave a
    // test in the middle of one. EndFrame and the Release calls must therefore stand being called
    // again. The last check reports a GL error that the test raised but did not look at.
    void TearDown() override {
        draw_.EndFrame();
        draw_.ReleaseVertexArray();
        target_.Release();
        host_.Release();
        program_.Release();
        for (GLuint texture : textures_) gl().DeleteTextures(1, &texture);
        EXPECT_EQ(gl().GetError(), hostgl::NO_ERROR);
    }

    GLuint Texture() {
        textures_.push_back(NewTexture());
        return textures_.back();
    }

    // Wraps the statements in a fragment shader that reads vUV and writes fragColor. A failed
    // ASSERT here leaves just this helper: the failure is recorded, but the calling test goes on.
    void BuildFragment(const char* body) {
        const std::string text = std::string("#version 410 core\nin vec2 vUV;\n"
                                             "out vec4 fragColor;\nvoid main() { ") +
                                 body + " }\n";
        ASSERT_TRUE(program_.Build(text.c_str(), "draw_context_test"));
    }

    fx::DrawContext draw_;
    fx::RenderTarget target_;
    fx::RenderTarget host_;  // stands for the host's output framebuffer
    fx::ShaderProgram program_;
    // Names handed out by Texture(), deleted in TearDown.
    std::vector<GLuint> textures_;
};

// ---- blending ----

TEST_F(DrawContextTest, BlendOffTouchesOnlyBlendingItSwitchedOnItself) {
    gl().Enable(hostgl::BLEND);  // the host's blending
    draw_.BeginFrame(0);
    // The context has not switched blending on in this frame, so this call must leave the host's
    // setting as it is.
    draw_.BlendOff();
    EXPECT_TRUE(gl().IsEnabled(hostgl::BLEND));

    // BeginFrame forgets blending switched on in an earlier frame.
    draw_.BlendPremultiplied();
    draw_.BeginFrame(0);
    // Blending is on in GL, and the context even enabled it again just before, but BeginFrame
    // cleared its note of that, so it no longer counts as its own.
    draw_.BlendOff();
    EXPECT_TRUE(gl().IsEnabled(hostgl::BLEND));

    draw_.BlendPremultiplied();
    // Now the switch-on belongs to the current frame, so blending goes off although the host had
    // enabled it first. The host's setting is not brought back.
    draw_.BlendOff();
    EXPECT_FALSE(gl().IsEnabled(hostgl::BLEND));
}

TEST_F(DrawContextTest, BlendPremultipliedSetsTheOverOperator) {
    // The equation and all four factors start at values other than those expected below, so none
    // of the checks can pass on leftover state.
    gl().BlendEquation(kFuncMax);
    gl().BlendFunc(hostgl::ZERO, hostgl::ZERO);
    draw_.BeginFrame(0);
    draw_.BlendPremultiplied();

    EXPECT_TRUE(gl().IsEnabled(hostgl::BLEND));
    EXPECT_EQ(Integer(hostgl::BLEND_EQUATION_RGB), static_cast<GLint>(GL_FUNC_ADD));
    EXPECT_EQ(Integer(hostgl::BLEND_EQUATION_ALPHA), static_cast<GLint>(GL_FUNC_ADD));
    EXPECT_EQ(Integer(hostgl::BLEND_SRC_RGB), static_cast<GLint>(GL_ONE));
    EXPECT_EQ(Integer(hostgl::BLEND_DST_RGB), static_cast<GLint>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(Integer(hostgl::BLEND_SRC_ALPHA), static_cast<GLint>(GL_ONE));
    EXPECT_EQ(Integer(hostgl::BLEND_DST_ALPHA), static_cast<GLint>(GL_ONE_MINUS_SRC_ALPHA));
}

TEST_F(DrawContextTest, PremultipliedBlendingLaysAPixelOverTheTarget) {
    // The colour is already multiplied by its alpha: full red at half coverage is 0.5 red with 0.5
    // alpha.
    BuildFragment("fragColor = vec4(0.5, 0.0, 0.0, 0.5);");
    ASSERT_TRUE(target_.Create(2, 2, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
    const GLfloat blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    draw_.BeginFrame(0);
    draw_.BindTarget(target_);
    // Clears whichever framebuffer is bound for drawing, so it has to follow BindTarget.
    glClearBufferfv(GL_COLOR, 0, blue);
    program_.Use();
    draw_.BlendPremultiplied();
    draw_.DrawFullscreen();
    draw_.EndFrame();

    const Vec4 pixel = testgl::ReadTarget(target_).at(1, 1);
    // Result = source + target x (1 - 0.5): red 0.5 + 0 = 0.5, blue 0 + 1 x 0.5 = 0.5, alpha 0.5 +
    // 1 x 0.5 = 1. Floats hold these values exactly, so the comparison needs no tolerance.
    EXPECT_EQ(pixel, (Vec4{0.5f, 0.0f, 0.5f, 1.0f}));
}

// ---- the frame bracket ----

TEST_F(DrawContextTest, EndFrameUnbindsEveryUnitUpToTheHighestAndLeavesUnitZeroActive) {
    const GLuint t0 = Texture(), t1 = Texture(), t2 = Texture(), t3 = Texture(), t4 = Texture();
    const GLuint layers = Texture();
    draw_.BeginFrame(0);
    draw_.BindTexture(0, t0);
    // Unit 3 is bound before unit 1, so the context has to remember the highest unit used, not the
    // last one.
    draw_.BindTexture(3, t3);
    draw_.BindTexture(1, t1);
    // A unit has a separate binding for each texture target: this one joins t1 on unit 1 instead
    // of replacing it, and both must be cleared.
    draw_.BindTexture(1, layers, GL_TEXTURE_2D_ARRAY);
    // Bound behind the context's back: unit 2 lies below the highest unit, unit 4 above it.
    gl().ActiveTexture(hostgl::TEXTURE0 + 2);
    gl().BindTexture(hostgl::TEXTURE_2D, t2);
    gl().ActiveTexture(hostgl::TEXTURE0 + 4);
    gl().BindTexture(hostgl::TEXTURE_2D, t4);

    draw_.EndFrame();

    // Comes first because BoundOnUnit changes the active unit.
    EXPECT_EQ(Integer(hostgl::ACTIVE_TEXTURE), static_cast<GLint>(hostgl::TEXTURE0));
    for (int unit = 0; unit <= 3; ++unit)
        EXPECT_EQ(BoundOnUnit(unit, hostgl::TEXTURE_BINDING_2D), 0) << "unit " << unit;
    EXPECT_EQ(BoundOnUnit(1, hostgl::TEXTURE_BINDING_2D_ARRAY), 0);
    // Unit 4 lies above 3, the highest unit bound through the context, so its texture stays. The
    // query leaves unit 4 active, and the next bind clears it.
    EXPECT_EQ(BoundOnUnit(4, hostgl::TEXTURE_BINDING_2D), static_cast<GLint>(t4));
    gl().BindTexture(hostgl::TEXTURE_2D, 0);
    gl().ActiveTexture(hostgl::TEXTURE0);
}

TEST_F(DrawContextTest, BindTextureLeavesItsUnitActive) {
    const GLuint t = Texture();
    draw_.BeginFrame(0);
    draw_.BindTexture(2, t);
    EXPECT_EQ(Integer(hostgl::ACTIVE_TEXTURE), static_cast<GLint>(hostgl::TEXTURE0 + 2));
    EXPECT_EQ(Integer(hostgl::TEXTURE_BINDING_2D), static_cast<GLint>(t));
}

TEST_F(DrawContextTest, FrameWithoutTextureBindingsLeavesTheUnitsAlone) {
    const GLuint t = Texture();
    draw_.BeginFrame(0);
    // This frame raises the highest used unit to 2. If BeginFrame kept that number, the empty
    // frame below would unbind units 0 to 2 and take the texture off unit 1.
    draw_.BindTexture(2, t);
    draw_.EndFrame();

    gl().ActiveTexture(hostgl::TEXTURE0 + 1);
    gl().BindTexture(hostgl::TEXTURE_2D, t);
    draw_.BeginFrame(0);
    draw_.EndFrame();
    EXPECT_EQ(BoundOnUnit(1, hostgl::TEXTURE_BINDING_2D), static_cast<GLint>(t));
    gl().BindTexture(hostgl::TEXTURE_2D, 0);
    gl().ActiveTexture(hostgl::TEXTURE0);
}

// The parameter chooses the host's framebuffer: false for the default one, true for an offscreen
// target.
class EndFrameState : public DrawContextTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EndFrameState, LeavesGLDefaultsAndTheHostFramebufferBound) {
    GLuint hostFbo = 0;
    if (GetParam()) {
        ASSERT_TRUE(host_.Create(4, 4, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));
        hostFbo = host_.fbo;
    }
    BuildFragment("fragColor = vec4(vUV, 0.0, 1.0);");
    ASSERT_TRUE(target_.Create(4, 4, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);

    // A frame that leaves as much behind as a pass can.
    draw_.BeginFrame(hostFbo);
    draw_.BindTarget(target_);
    draw_.BindTexture(1, Texture());
    program_.Use();
    draw_.BlendPremultiplied();
    // Comes after BlendPremultiplied, which sets the equation to add. In the other order, the
    // checks below would pass even if EndFrame never reset it.
    gl().BlendEquation(kFuncReverseSubtract);
    draw_.DrawFullscreen();
    glBindBuffer(GL_ARRAY_BUFFER, buffer);

    draw_.EndFrame();

    EXPECT_FALSE(gl().IsEnabled(hostgl::BLEND));
    EXPECT_EQ(Integer(hostgl::BLEND_EQUATION_RGB), static_cast<GLint>(GL_FUNC_ADD));
    EXPECT_EQ(Integer(hostgl::BLEND_EQUATION_ALPHA), static_cast<GLint>(GL_FUNC_ADD));
    EXPECT_EQ(Integer(hostgl::BLEND_SRC_RGB), static_cast<GLint>(GL_ONE));
    EXPECT_EQ(Integer(hostgl::BLEND_DST_RGB), static_cast<GLint>(GL_ZERO));
    EXPECT_EQ(Integer(hostgl::BLEND_SRC_ALPHA), static_cast<GLint>(GL_ONE));
    EXPECT_EQ(Integer(hostgl::BLEND_DST_ALPHA), static_cast<GLint>(GL_ZERO));
    EXPECT_EQ(Integer(hostgl::CURRENT_PROGRAM), 0);
    EXPECT_EQ(Integer(hostgl::VERTEX_ARRAY_BINDING), 0);
    EXPECT_EQ(Integer(hostgl::ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(Integer(hostgl::FRAMEBUFFER_BINDING), static_cast<GLint>(hostFbo));
    // GL binds framebuffers for drawing and for reading separately. FRAMEBUFFER_BINDING reports
    // the drawing one, so the reading one needs its own check.
    EXPECT_EQ(Integer(hostgl::READ_FRAMEBUFFER_BINDING), static_cast<GLint>(hostFbo));
    EXPECT_EQ(Integer(hostgl::ACTIVE_TEXTURE), static_cast<GLint>(hostgl::TEXTURE0));

    // Deleting a bound buffer also unbinds it, so this must wait until the binding has been
    // checked.
    glDeleteBuffers(1, &buffer);
}

INSTANTIATE_TEST_SUITE_P(HostFramebuffer, EndFrameState, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "Offscreen" : "Default");
                         });

// ---- binding outputs ----

TEST_F(DrawContextTest, BindTargetAndBindOutputSetFramebufferAndViewport) {
    ASSERT_TRUE(target_.Create(7, 5, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));
    ASSERT_TRUE(host_.Create(10, 6, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));
    draw_.BeginFrame(host_.fbo);

    draw_.BindTarget(target_);
    EXPECT_EQ(Integer(hostgl::FRAMEBUFFER_BINDING), static_cast<GLint>(target_.fbo));
    EXPECT_EQ(Viewport(), (std::vector<GLint>{0, 0, 7, 5}));

    // Smaller than the 10 x 6 host target, which shows that the viewport comes from the arguments
    // and not from the framebuffer's size.
    draw_.BindOutput(9, 4);
    EXPECT_EQ(Integer(hostgl::FRAMEBUFFER_BINDING), static_cast<GLint>(host_.fbo));
    EXPECT_EQ(Viewport(), (std::vector<GLint>{0, 0, 9, 4}));

    // A target that could not be made binds the default framebuffer.
    fx::RenderTarget empty;
    draw_.BindTarget(empty);
    EXPECT_EQ(Integer(hostgl::FRAMEBUFFER_BINDING), 0);
}

// ---- the fullscreen triangle ----

struct Size {
    int width;
    int height;
};

class FullscreenDraw : public DrawContextTest, public ::testing::WithParamInterface<Size> {};

TEST_P(FullscreenDraw, CoversEveryPixelWithUVAtPixelCentres) {
    const int w = GetParam().width;
    const int h = GetParam().height;
    // Blue 0.5 and alpha 1 mark a pixel as drawn, while red and green carry the coordinate under
    // test.
    BuildFragment("fragColor = vec4(vUV, 0.5, 1.0);");
    ASSERT_TRUE(target_.Create(w, h, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
    draw_.BeginFrame(0);
    draw_.BindTarget(target_);
    program_.Use();
    draw_.DrawFullscreen();
    draw_.EndFrame();

    const testgl::FloatImage image = testgl::ReadTarget(target_);
    int uncovered = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Vec4 p = image.at(x, y);
            if (p[3] != 1.0f || p[2] != 0.5f) {
                ++uncovered;
                // A missed pixel has no coordinate to check, so it is counted once and adds no
                // further failures.
                continue;
            }
            // Pixel x has its centre at x + 0.5: at width 7 the first column reads 0.5 / 7 = 0.071
            // and the last 6.5 / 7 = 0.929.
            EXPECT_NEAR(p[0], (x + 0.5f) / w, 1e-5f) << x << "," << y;
            EXPECT_NEAR(p[1], (y + 0.5f) / h, 1e-5f) << x << "," << y;
        }
    EXPECT_EQ(uncovered, 0);
    // Bottom-left and top-right pixels: vUV runs 0 to 1 across the viewport.
    EXPECT_NEAR(image.at(0, 0)[0], 0.5f / w, 1e-6f);
    EXPECT_NEAR(image.at(0, 0)[1], 0.5f / h, 1e-6f);
    EXPECT_NEAR(image.at(w - 1, h - 1)[0], 1.0f - 0.5f / w, 1e-5f);
    EXPECT_NEAR(image.at(w - 1, h - 1)[1], 1.0f - 0.5f / h, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(OddSizes, FullscreenDraw,
                         ::testing::Values(Size{1, 1}, Size{7, 5}, Size{33, 17}, Size{3, 64},
                                           Size{257, 1}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// ---- the vertex array ----

TEST_F(DrawContextTest, VertexArrayIsMadeOnceAndReleasedSafely) {
    const GLuint vao = draw_.vao;
    ASSERT_NE(vao, 0u);
    EXPECT_TRUE(draw_.CreateVertexArray());
    EXPECT_EQ(draw_.vao, vao);

    // GL does not count a generated name as a vertex array until it has been bound once, so
    // IsVertexArray needs this bind. Unbinding it afterwards keeps it.
    gl().BindVertexArray(vao);
    gl().BindVertexArray(0);
    EXPECT_TRUE(gl().IsVertexArray(vao));
    draw_.ReleaseVertexArray();
    EXPECT_EQ(draw_.vao, 0u);
    EXPECT_FALSE(gl().IsVertexArray(vao));
    // With vao at 0 there is nothing left to delete, and a second release must change nothing.
    // TearDown relies on that too.
    draw_.ReleaseVertexArray();
    EXPECT_EQ(draw_.vao, 0u);
}

}  // namespace
