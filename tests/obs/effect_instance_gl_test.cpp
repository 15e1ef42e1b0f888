// The filter's effect instance on a context set up the way a host program
// leaves it (its own framebuffer, blending, sRGB, texture units, an unpack
// buffer and an unread GL error): the effect must still instantiate and draw,
// and every piece of the program's state must be as it was afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "host/core/show_core.h"
#include "host/core/gl_context.h"
#include "obs/effect_instance.h"
#include "host/core/gl_state.h"

namespace {

constexpr int kSize = 64;
constexpr hostgl::Enum kPixelUnpackBuffer = 0x88EC;
constexpr hostgl::Enum kSrcAlpha = 0x0302, kOneMinusSrcAlpha = 0x0303;
constexpr hostgl::Enum kFuncReverseSubtract = 0x800B;

using GenNames = void (*)(hostgl::Sizei, hostgl::Uint*);

class EffectInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(context_.Create(&error)) << error;
        ASSERT_TRUE(hostgl::Load(gl_, HostGLContext::GetProc));
        ASSERT_TRUE(library_.Load(SILKRUN_PLUGIN_PATH, &error)) << error;
    }
    void TearDown() override { library_.Unload(); }

    unsigned Texture(const std::vector<std::uint8_t>& pixels) {
        unsigned texture = 0;
        gl_.GenTextures(1, &texture);
        gl_.BindTexture(hostgl::TEXTURE_2D, texture);
        gl_.TexImage2D(hostgl::TEXTURE_2D, 0, static_cast<int>(hostgl::RGBA8), kSize, kSize, 0,
                       hostgl::RGBA, hostgl::UNSIGNED_BYTE,
                       pixels.empty() ? nullptr : pixels.data());
        gl_.TexParameteri(hostgl::TEXTURE_2D, hostgl::TEXTURE_MIN_FILTER, hostgl::LINEAR);
        gl_.TexParameteri(hostgl::TEXTURE_2D, hostgl::TEXTURE_MAG_FILTER, hostgl::LINEAR);
        return texture;
    }

    // The state a host program might be in when its filter runs.
    void MessUpState(unsigned hostFramebuffer, unsigned unpackBuffer, unsigned vertexArray) {
        gl_.BindFramebuffer(hostgl::FRAMEBUFFER, hostFramebuffer);
        gl_.Viewport(3, 5, 17, 19);
        gl_.Scissor(1, 2, 30, 40);
        gl_.Enable(hostgl::SCISSOR_TEST);
        gl_.Enable(hostgl::BLEND);
        gl_.BlendFuncSeparate(kSrcAlpha, kOneMinusSrcAlpha, hostgl::ONE, kOneMinusSrcAlpha);
        gl_.BlendEquationSeparate(kFuncReverseSubtract, hostgl::FUNC_ADD);
        gl_.Enable(hostgl::FRAMEBUFFER_SRGB);
        gl_.ColorMask(1, 0, 1, 1);
        gl_.BindVertexArray(vertexArray);
        for (unsigned unit = 0; unit < 4; ++unit) {
            gl_.ActiveTexture(hostgl::TEXTURE0 + unit);
            gl_.BindTexture(hostgl::TEXTURE_2D, Texture({}));
        }
        gl_.ActiveTexture(hostgl::TEXTURE0 + 5);
        gl_.PixelStorei(hostgl::UNPACK_ALIGNMENT, 1);
        gl_.BindBuffer(kPixelUnpackBuffer, unpackBuffer);
        gl_.BindTexture(0x1234, 0);  // leaves GL_INVALID_ENUM unread, as hosts sometimes do
    }

    HostGLContext context_;
    hostgl::Api gl_;
    PluginLibrary library_;
};

void ExpectSameState(const GLState& a, const GLState& b) {
    for (const std::string& difference : a.Differences(b)) ADD_FAILURE() << difference;
}

TEST_F(EffectInstanceTest, DrawsIntoTheHostTextureAndLeavesTheHostStateAsItWas) {
    // An opaque grey picture in the middle, transparent around it.
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(kSize) * kSize * 4, 0);
    for (int y = 16; y < 48; ++y)
        for (int x = 16; x < 48; ++x)
            std::memset(&picture[(static_cast<std::size_t>(y) * kSize + x) * 4], 200, 4);
    const unsigned input = Texture(picture);
    const unsigned output = Texture({});
    unsigned hostTexture = 0, hostFramebuffer = 0;
    ASSERT_EQ(hostgl::MakeColorTarget(gl_, kSize, kSize, hostgl::RGBA8, hostgl::UNSIGNED_BYTE,
                                      &hostTexture, &hostFramebuffer),
              hostgl::FRAMEBUFFER_COMPLETE);
    unsigned unpackBuffer = 0, vertexArray = 0;
    reinterpret_cast<GenNames>(HostGLContext::GetProc("glGenBuffers"))(1, &unpackBuffer);
    reinterpret_cast<GenNames>(HostGLContext::GetProc("glGenVertexArrays"))(1, &vertexArray);
    MessUpState(hostFramebuffer, unpackBuffer, vertexArray);
    const GLState before = GLState::Capture(gl_);
    ASSERT_EQ(before.unpackBuffer, static_cast<int>(unpackBuffer));
    ASSERT_TRUE(before.blend && before.srgb && before.scissor);

    EffectInstance instance;
    ASSERT_TRUE(instance.Start(library_, gl_, kSize, kSize));
    ExpectSameState(before, GLState::Capture(gl_));

    EffectFrame frame;
    frame.input = input;
    frame.output = output;
    frame.width = frame.height = kSize;
    // The filter's own tempo, as its show core sends it with no source heard.
    ShowCore show;
    ASSERT_TRUE(show.SetTempo(kDefaultTempo));
    for (int i = 0; i < 3; ++i) {
        const FrameInputs inputs = show.Frame(i / 30.0, {});
        ASSERT_EQ(inputs.beat->bpm, kDefaultTempo);
        gl_.BindTexture(0x1234, 0);
        ASSERT_TRUE(instance.Render(frame, inputs)) << "frame " << i;
        ExpectSameState(before, GLState::Capture(gl_));
    }

    // The effect's picture landed in the host's output texture: the subject
    // is there, the transparent surround stays clear.
    unsigned readFramebuffer = 0;
    gl_.GenFramebuffers(1, &readFramebuffer);
    gl_.BindFramebuffer(hostgl::FRAMEBUFFER, readFramebuffer);
    gl_.FramebufferTexture2D(hostgl::FRAMEBUFFER, hostgl::COLOR_ATTACHMENT0, hostgl::TEXTURE_2D,
                             output, 0);
    gl_.BindBuffer(kPixelUnpackBuffer, 0);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSize) * kSize * 4);
    gl_.PixelStorei(hostgl::PACK_ALIGNMENT, 1);
    gl_.ReadPixels(0, 0, kSize, kSize, hostgl::RGBA, hostgl::UNSIGNED_BYTE, pixels.data());
    EXPECT_GT(pixels[(32u * kSize + 32u) * 4 + 3], 100) << "no subject in the output";
    EXPECT_LT(pixels[3], 40) << "the transparent surround should stay nearly clear";

    MessUpState(hostFramebuffer, unpackBuffer, vertexArray);
    const GLState beforeStop = GLState::Capture(gl_);
    instance.Stop();
    ExpectSameState(beforeStop, GLState::Capture(gl_));
}

}  // namespace
