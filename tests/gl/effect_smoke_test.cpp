/*
 * Draws a few frames of an opaque block through a hosted instance into a float framebuffer and
 * checks for success codes, finite pixels and a clear GL error flag. It does not judge how the
 * picture looks.
 */
#include <gtest/gtest.h>

#include "support/ffgl_host.h"
#include "support/gl_test_environment.h"
#include "support/gpu_image.h"

namespace {

class EffectSmoke : public testgl::GLTest {};

TEST_F(EffectSmoke, InstanceRendersAFrameIntoTheHostFramebuffer) {
    FFInstanceID instance = ffhost::Instantiate(64, 36);
    ASSERT_NE(instance, nullptr);

    std::vector<float> pixels(64 * 36 * 4, 0.0f);
    for (int y = 10; y < 30; ++y)
        for (int x = 20; x < 44; ++x) {
            float* p = &pixels[(y * 64 + x) * 4];
            p[0] = 0.8f; p[1] = 0.6f; p[2] = 0.5f; p[3] = 1.0f;
        }
    const GLuint input = testgl::MakeFloatTexture(64, 36, pixels, GL_LINEAR);
    fx::RenderTarget output;
    ASSERT_TRUE(output.Create(64, 36, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));

    // Repeated frames also run the effect with whatever state the previous one left.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ffhost::Frame(instance, input, 64, 36, output.fbo), FF_SUCCESS);
    // The float target can hold NaN or infinity, which an 8-bit one could not show.
    const testgl::FloatImage image = testgl::ReadTarget(output);
    EXPECT_TRUE(testgl::AllFinite(image));
    EXPECT_EQ(testgl::gl().GetError(), hostgl::NO_ERROR);

    output.Release();
    testgl::gl().DeleteTextures(1, &input);
    EXPECT_EQ(ffhost::Deinstantiate(instance), FF_SUCCESS);
}

}  // namespace
