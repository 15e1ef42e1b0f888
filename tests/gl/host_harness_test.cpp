// The host's one input upload, target and readback, and its GL state record,
// on the driver: where a picture lands, what a readback returns, and that
// every field of the state is captured, told apart and put back.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/core/gl_state.h"
#include "host/core/host_target.h"
#include "host/core/input_texture.h"
#include "support/gl_test_environment.h"
#include "support/texture_readback.h"

namespace {

using testgl::gl;
using testgl::ReadTexture;

constexpr hostgl::Enum kFuncSubtract = 0x800A;  // a blend equation other than the default

class HostHarness : public testgl::GLTest {};

// A picture whose every pixel says where it came from.
Image Numbered(int width, int height) {
    Image picture;
    picture.Resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.Pixel(x, y);
            p[0] = static_cast<std::uint8_t>(10 + x);
            p[1] = static_cast<std::uint8_t>(100 + y);
            p[2] = 7;
            p[3] = 255;
        }
    return picture;
}

// A host rounding its texture up to hardware sizes: the picture sits in the
// lower-left corner, upright once read back, with transparent black beside
// and above it; a second upload of another picture reuses the texture.
TEST_F(HostHarness, UploadPlacesThePictureInTheLowerLeftOfAPaddedTexture) {
    InputTexture input;
    UploadPicture(gl(), Numbered(3, 2), input, 5, 4);
    ASSERT_NE(input.texture, 0u);
    EXPECT_EQ(input.width, 5);
    EXPECT_EQ(input.height, 4);
    const Image shown = ReadTexture(input.texture, 5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const std::uint8_t* p = shown.Pixel(x, y);
            const bool inside = x < 3 && y >= 2;
            const std::uint8_t expected[4] = {
                static_cast<std::uint8_t>(inside ? 10 + x : 0),
                static_cast<std::uint8_t>(inside ? 100 + (y - 2) : 0),
                static_cast<std::uint8_t>(inside ? 7 : 0), static_cast<std::uint8_t>(inside ? 255 : 0)};
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(p[c], expected[c]) << "pixel (" << x << ", " << y << ") channel " << c;
        }

    const unsigned first = input.texture;
    UploadPicture(gl(), Numbered(5, 4), input, 5, 4);
    EXPECT_EQ(input.texture, first) << "the same size made a new texture";
    EXPECT_EQ(ReadTexture(input.texture, 5, 4).rgba, Numbered(5, 4).rgba);
    Release(gl(), input);
    EXPECT_EQ(input.texture, 0u);
}

// A float target keeps what an 8-bit one would clip, and its readback runs
// top to bottom like every other picture the host holds; the read binding is
// left as it was.
TEST_F(HostHarness, FloatTargetReadsBackUnclampedAndUpright) {
    HostTarget target;
    std::string error;
    ASSERT_TRUE(MakeTarget(gl(), 4, 3, TargetFormat::kFloats, target, &error)) << error;
    gl().BindFramebuffer(hostgl::FRAMEBUFFER, target.framebuffer);
    gl().ClearColor(4.0f, -1.0f, 0.5f, 1.0f);
    gl().Clear(hostgl::COLOR_BUFFER_BIT);
    // GL's bottom row, which a top-down picture holds last.
    gl().Enable(hostgl::SCISSOR_TEST);
    gl().Scissor(0, 0, 4, 1);
    gl().ClearColor(0.0f, 2.0f, 0.0f, 1.0f);
    gl().Clear(hostgl::COLOR_BUFFER_BIT);
    gl().Disable(hostgl::SCISSOR_TEST);
    gl().BindFramebuffer(hostgl::FRAMEBUFFER, 0);

    FloatPicture picture;
    ReadFramebuffer(gl(), target.framebuffer, 4, 3, picture);
    ASSERT_EQ(picture.rgba.size(), 4u * 3u * 4u);
    EXPECT_EQ(picture.rgba[0], 4.0f);
    EXPECT_EQ(picture.rgba[1], -1.0f);
    const float* last = &picture.rgba[(2 * 4 + 3) * 4];
    EXPECT_EQ(last[0], 0.0f);
    EXPECT_EQ(last[1], 2.0f);
    int readBinding = -1;
    gl().GetIntegerv(hostgl::READ_FRAMEBUFFER_BINDING, &readBinding);
    EXPECT_EQ(readBinding, 0);
    Release(gl(), target);
    EXPECT_EQ(target.framebuffer, 0u);
}

// One change per kind of field: the record tells it by name, and putting the
// captured state back undoes it.
struct StateChange {
    const char* field;  // the start of the line Differences gives
    std::function<void()> change;
};

TEST_F(HostHarness, EveryKindOfStateFieldIsToldAndPutBack) {
    unsigned texture = 0, sampler = 0;
    gl().GenTextures(1, &texture);
    gl().GenSamplers(1, &sampler);
    const StateChange changes[] = {
        {"viewport", [] { gl().Viewport(1, 2, 3, 4); }},
        {"scissor test", [] { gl().Enable(hostgl::SCISSOR_TEST); }},
        {"blend equation", [] { gl().BlendEquationSeparate(hostgl::FUNC_ADD, kFuncSubtract); }},
        {"blend function",
         [] { gl().BlendFuncSeparate(hostgl::ONE, hostgl::ONE, hostgl::ZERO, hostgl::ONE); }},
        {"colour mask", [] { gl().ColorMask(1, 0, 1, 1); }},
        {"unpack alignment", [] { gl().PixelStorei(hostgl::UNPACK_ALIGNMENT, 1); }},
        {"unit 3 2D texture",
         [&] {
             gl().ActiveTexture(hostgl::TEXTURE0 + 3);
             gl().BindTexture(hostgl::TEXTURE_2D, texture);
             gl().ActiveTexture(hostgl::TEXTURE0);
         }},
        {"unit 5 sampler", [&] { gl().BindSampler(5, sampler); }},
        {"active texture unit", [] { gl().ActiveTexture(hostgl::TEXTURE0 + 2); }},
    };
    for (const StateChange& c : changes) {
        const GLState before = GLState::Capture(gl());
        c.change();
        const std::vector<std::string> told = before.Differences(GLState::Capture(gl()));
        ASSERT_EQ(told.size(), 1u) << c.field;
        EXPECT_EQ(told[0].rfind(c.field, 0), 0u) << told[0];
        before.Restore(gl());
        EXPECT_TRUE(before.Differences(GLState::Capture(gl())).empty()) << c.field;
    }
    gl().DeleteSamplers(1, &sampler);
    gl().DeleteTextures(1, &texture);
}

}  // namespace
