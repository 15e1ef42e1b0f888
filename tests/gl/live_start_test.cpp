// A live host (no fixed frame step) never waits for the driver: frames show
// the input unchanged until the programs they need have drawn once, then the
// effect exactly as an offline render's first frame shows it; the warm-up
// keeps the host's GL state; and once it has settled, no control change
// makes the driver build or specialise anything in a frame.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "effect/silkrun.h"
#include "framework/frame_clock.h"
#include "support/ffgl_host.h"
#include "support/fixed_frame_step.h"
#include "support/gl_test_environment.h"
#include "support/gpu_image.h"

namespace {

constexpr int kW = 48;
constexpr int kH = 30;
// Enough for every program's first draw, one a frame, with room to spare.
constexpr int kStartFrames = 40;

Silkrun& AsSilkrun(FFInstanceID instance) {
    return *static_cast<Silkrun*>(static_cast<CFFGLPlugin*>(instance));
}

// A wall clock that moves 1/64 s per reading: exact in binary, so a live
// frame's step equals a fixed step of "0.015625" bit for bit.
double g_now = 0.0;
double SteppingClock() { return g_now += 1.0 / 64.0; }

class LiveStart : public testgl::GLTest {
protected:
    void SetUp() override {
        testgl::GLTest::SetUp();
        if (HasFatalFailure()) return;
        std::vector<float> rgba(kW * kH * 4, 0.0f);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                float* p = &rgba[(y * kW + x) * 4];
                const bool subject = x > 12 && x < 36 && y > 5 && y < 26;
                p[3] = subject ? 1.0f : 0.0f;
                p[0] = subject ? 0.2f + 0.6f * x / kW : 0.0f;
                p[1] = subject ? 0.7f - 0.5f * y / kH : 0.0f;
                p[2] = subject ? 0.45f : 0.0f;
            }
        input_ = testgl::MakeFloatTexture(kW, kH, rgba);
        ASSERT_NE(input_, 0u);
        ASSERT_TRUE(output_.Create(kW, kH, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
    }
    void TearDown() override {
        fx::SetMonotonicClockForTesting(nullptr);
        if (input_) testgl::gl().DeleteTextures(1, &input_);
        output_.Release();
    }

    // Fills the host's framebuffer with a colour no frame may leave behind.
    void Stain() {
        glBindFramebuffer(GL_FRAMEBUFFER, output_.fbo);
        const GLfloat stain[4] = {0.9f, 0.1f, 0.8f, 1.0f};
        glClearBufferfv(GL_COLOR, 0, stain);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    FFUInt32 Frame(FFInstanceID instance) {
        return ffhost::Frame(instance, input_, kW, kH, output_.fbo);
    }
    testgl::FloatImage Output() { return testgl::ReadTarget(output_); }
    testgl::FloatImage Input() { return testgl::ReadTexture(input_, kW, kH); }

    GLuint input_ = 0;
    fx::RenderTarget output_;
};

TEST_F(LiveStart, ShowsTheInputUntilReadyThenTheFirstFrameOfAnOfflineRender) {
    fx::SetMonotonicClockForTesting(&SteppingClock);
    // The offline render's first frame, with the same step as the clock above.
    testgl::FloatImage offline;
    {
        testgl::FixedFrameStep step("0.015625");
        FFInstanceID instance = ffhost::Instantiate(kW, kH);
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(Frame(instance), FF_SUCCESS);
        offline = Output();
        ASSERT_EQ(ffhost::Deinstantiate(instance), FF_SUCCESS);
    }
    ASSERT_NE(offline.rgba, Input().rgba) << "the effect must change this picture";

    testgl::FixedFrameStep live(nullptr);
    // Releasing the offline instance deleted this context's programs: the
    // live one starts from nothing, as a host's first instance does.
    FFInstanceID instance = ffhost::Instantiate(kW, kH);
    ASSERT_NE(instance, nullptr);
    int passedThrough = 0;
    while (!AsSilkrun(instance).showing() && passedThrough < kStartFrames) {
        Stain();
        ASSERT_EQ(Frame(instance), FF_SUCCESS);
        if (AsSilkrun(instance).showing()) break;
        ++passedThrough;
        EXPECT_EQ(Output().rgba, Input().rgba) << "pass-through frame " << passedThrough;
    }
    ASSERT_TRUE(AsSilkrun(instance).showing());
    EXPECT_EQ(Output().rgba, offline.rgba) << "the first full frame";
    ASSERT_EQ(ffhost::Deinstantiate(instance), FF_SUCCESS);
}

// Each change alone, two at once, and back: whatever a show does to the
// stage controls, the frame after it finds its programs drawn before.
const std::vector<std::vector<std::pair<const char*, float>>> kChanges = {
    {{"Strand Opacity", 0.0f}}, {{"Strand Opacity", 0.92f}}, {{"Mix", 0.0f}}, {{"Mix", 1.0f}},
    {{"Drips", 0.0f}, {"Glow", 0.0f}}, {{"Comb Picture", 0.0f}}, {{"Strands", 0.0f}},
    {{"Drips", 0.35f}, {"Glow", 0.12f}, {"Comb Picture", 0.15f}, {"Strands", 0.09f}},
    {{"Caustics", 0.0f}, {"Wrap Shine", 0.0f}}, {{"Caustics", 0.3f}},
};
// Every program variant in every binding state, a program a frame, on a
// tiny picture: a few hundred frames.
constexpr int kSettleFrames = 3000;

TEST_F(LiveStart, KeepsTheHostsStateAndOnceSettledNoChangeMakesTheDriverWork) {
    testgl::FixedFrameStep live(nullptr);
    // A scissor box of the host's, with its test off: both must survive the
    // one-pixel trial draws.
    const GLint hostBox[4] = {2, 3, 7, 9};
    glScissor(hostBox[0], hostBox[1], hostBox[2], hostBox[3]);
    glDisable(GL_SCISSOR_TEST);

    FFInstanceID instance = ffhost::Instantiate(kW, kH);
    ASSERT_NE(instance, nullptr);
    Silkrun& effect = AsSilkrun(instance);
    int frames = 0;
    while (!effect.settled() && frames < kSettleFrames) {
        ASSERT_EQ(Frame(instance), FF_SUCCESS);
        ++frames;
    }
    ASSERT_TRUE(effect.settled()) << "after " << frames << " frames";
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(std::vector<GLint>(box, box + 4), std::vector<GLint>(hostBox, hostBox + 4));

    effect.TakeProgramWork();
    for (std::size_t i = 0; i < kChanges.size(); ++i) {
        for (const auto& [name, value] : kChanges[i])
            ASSERT_EQ(ffhost::SetParam(instance, static_cast<FFUInt32>(ffhost::ParamIndex(name)),
                                       value),
                      FF_SUCCESS);
        ASSERT_EQ(Frame(instance), FF_SUCCESS);
        EXPECT_FALSE(effect.TakeProgramWork()) << "change " << i;
        EXPECT_TRUE(effect.settled()) << "change " << i;
    }
    ASSERT_EQ(ffhost::Deinstantiate(instance), FF_SUCCESS);
}

}  // namespace
