#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>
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

constexpr int kW = 160;
constexpr int kH = 90;
constexpr int kFrames = 30;

// The subject's two flat colours: skin for the head, a blue shirt below.
constexpr float kSkin[3] = {0.85f, 0.65f, 0.55f};
constexpr float kShirt[3] = {0.20f, 0.30f, 0.70f};

// Head: a disc around (80, 60) with its top at row 74; shoulders: a rounded
// block from the bottom edge up to row 44. Rows count up from the bottom.
constexpr int kHeadTop = 74;

bool InHead(int x, int y) {
    const float dx = static_cast<float>(x) + 0.5f - 80.0f;
    const float dy = static_cast<float>(y) + 0.5f - 60.0f;
    return dx * dx + dy * dy <= 14.0f * 14.0f;
}

bool InShoulders(int x, int y) {
    if (y >= 44) return false;
    const float cx = static_cast<float>(x) + 0.5f - 80.0f;
    const float cy = static_cast<float>(y) + 0.5f - 14.0f;
    // An ellipse's upper half over a block, so the shoulders slope.
    return std::fabs(cx) <= 42.0f && (cy <= 0.0f || (cx * cx) / (42.0f * 42.0f) +
                                                            (cy * cy) / (30.0f * 30.0f) <= 1.0f);
}

std::vector<float> SubjectPixels() {
    std::vector<float> pixels(kW * kH * 4, 0.0f);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float* c = InHead(x, y) ? kSkin : (InShoulders(x, y) ? kShirt : nullptr);
            if (!c) continue;
            float* p = &pixels[(y * kW + x) * 4];
            p[0] = c[0]; p[1] = c[1]; p[2] = c[2]; p[3] = 1.0f;
        }
    return pixels;
}

float Luma(const float* p) { return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]; }

using testgl::FixedFrameStep;

class EffectPicture : public testgl::GLTest {
protected:
    void SetUp() override {
        testgl::GLTest::SetUp();
        if (HasFatalFailure()) return;
        input_ = SubjectPixels();
        texture_ = testgl::MakeFloatTexture(kW, kH, input_, GL_LINEAR);
    }
    void TearDown() override {
        if (texture_) testgl::gl().DeleteTextures(1, &texture_);
    }

    // A new instance with the settings, kFrames frames; the last one read back.
    testgl::FloatImage Render(const std::vector<std::pair<const char*, float>>& settings = {}) {
        testgl::FloatImage image;
        FFInstanceID instance = ffhost::Instantiate(kW, kH);
        EXPECT_NE(instance, nullptr);
        if (!instance) return image;
        for (const auto& [name, value] : settings)
            EXPECT_EQ(ffhost::SetParam(instance, static_cast<FFUInt32>(ffhost::ParamIndex(name)),
                                       value),
                      FF_SUCCESS)
                << name;
        fx::RenderTarget output;
        EXPECT_TRUE(output.Create(kW, kH, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
        for (int i = 0; i < kFrames; ++i)
            EXPECT_EQ(ffhost::Frame(instance, texture_, kW, kH, output.fbo), FF_SUCCESS);
        image = testgl::ReadTarget(output);
        output.Release();
        EXPECT_EQ(ffhost::Deinstantiate(instance), FF_SUCCESS);
        return image;
    }

    const float* Input(int x, int y) const { return &input_[(y * kW + x) * 4]; }

    std::vector<float> input_;
    GLuint texture_ = 0;
};

float LargestDifference(const testgl::Vec4& a, const testgl::Vec4& b) {
    float d = 0.0f;
    for (int c = 0; c < 4; ++c) d = std::fmax(d, std::fabs(a[c] - b[c]));
    return d;
}

TEST_F(EffectPicture, DefaultsPaintStrandsAndCausticsRepeatably) {
    FixedFrameStep step("0.04");
    const testgl::FloatImage out = Render();
    // The same frames without strands tell which pixels the strands made.
    const testgl::FloatImage bare = Render({{"Strands", 0.0f}});
    ASSERT_EQ(out.width, kW);
    ASSERT_EQ(bare.width, kW);
    ASSERT_TRUE(testgl::AllFinite(out));

    // Strands: they root on the head and hang down from it, also over the
    // transparent background beside it, where the subject has no colour at all.
    int strandPixels = 0;
    int overBackground = 0;
    for (int y = kHeadTop - 30; y <= kHeadTop + 5; ++y)
        for (int x = 0; x < kW; ++x) {
            if (LargestDifference(out.at(x, y), bare.at(x, y)) <= 0.1f) continue;
            ++strandPixels;
            if (Input(x, y)[3] == 0.0f && out.at(x, y)[3] > 0.3f) ++overBackground;
        }
    EXPECT_GE(strandPixels, 50);
    EXPECT_GE(overBackground, 20);

    // Caustics: away from the strands, some of the subject is lit well above
    // its own brightness; the wet grade, refraction and drips alone move these
    // colours by far less.
    int brighter = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (Input(x, y)[3] != 1.0f) continue;
            const testgl::Vec4 o = out.at(x, y);
            if (LargestDifference(o, bare.at(x, y)) > 0.01f) continue;
            if (Luma(o.data()) > Luma(Input(x, y)) + 0.1f) ++brighter;
        }
    EXPECT_GE(brighter, 5);

    // A fixed frame step makes a second run of the same frames identical.
    const testgl::FloatImage again = Render();
    ASSERT_EQ(again.rgba.size(), out.rgba.size());
    EXPECT_EQ(std::memcmp(again.rgba.data(), out.rgba.data(), out.rgba.size() * sizeof(float)), 0);
}

// ---------------------------------------------------------------------------
// The leaner builds of the light and composite programs, used when a frame has
// a stage off, draw exactly what the full programs draw.

struct LeftOut {
    Pass program;
    const char* uniform;  // read only by the left-out stage
};

struct LeanCase {
    const char* label;
    std::vector<std::pair<const char*, float>> settings;
    std::vector<LeftOut> leftOut;
};

std::ostream& operator<<(std::ostream& os, const LeanCase& c) { return os << c.label; }

class LeanPrograms : public EffectPicture, public ::testing::WithParamInterface<LeanCase> {
protected:
    // Two frames at the defaults, three with the case's settings, one back at
    // the defaults; every frame read back. With lean programs off the effect
    // uses its full programs throughout.
    std::vector<testgl::FloatImage> Run(bool lean) {
        const LeanCase& c = GetParam();
        std::vector<testgl::FloatImage> frames;
        FFInstanceID instance = ffhost::Instantiate(kW, kH);
        EXPECT_NE(instance, nullptr);
        if (!instance) return frames;
        Silkrun& effect = *static_cast<Silkrun*>(static_cast<CFFGLPlugin*>(instance));
        effect.UseStageVariants(lean);
        fx::RenderTarget output;
        EXPECT_TRUE(output.Create(kW, kH, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
        std::vector<float> defaults;
        for (int i = 0; i < 6; ++i) {
            if (i == 2) {
                for (const auto& [name, value] : c.settings) {
                    const auto index = static_cast<FFUInt32>(ffhost::ParamIndex(name));
                    defaults.push_back(ffhost::GetParam(instance, index));
                    EXPECT_EQ(ffhost::SetParam(instance, index, value), FF_SUCCESS) << name;
                }
            }
            if (i == 5) {
                for (std::size_t k = 0; k < c.settings.size(); ++k)
                    ffhost::SetParam(instance,
                                     static_cast<FFUInt32>(ffhost::ParamIndex(c.settings[k].first)),
                                     defaults[k]);
            }
            EXPECT_EQ(ffhost::Frame(instance, texture_, kW, kH, output.fbo), FF_SUCCESS);
            frames.push_back(testgl::ReadTarget(output));
            if (i != 4) continue;
            for (const LeftOut& out : c.leftOut) {
                const GLuint program = effect.program(out.program).id();
                used_.push_back(program);
                EXPECT_EQ(testgl::gl().GetUniformLocation(program, out.uniform) < 0, lean)
                    << out.uniform
                    << (lean ? " is still in the program" : " is missing from the full program");
            }
        }
        output.Release();
        EXPECT_EQ(ffhost::Deinstantiate(instance), FF_SUCCESS);
        // Every build a frame made goes with the instance.
        for (GLuint program : used_) EXPECT_FALSE(testgl::gl().IsProgram(program)) << program;
        used_.clear();
        return frames;
    }

    std::vector<GLuint> used_;
};

TEST_P(LeanPrograms, DrawWhatTheFullProgramsDraw) {
    FixedFrameStep step("0.04");
    const std::vector<testgl::FloatImage> lean = Run(true);
    const std::vector<testgl::FloatImage> full = Run(false);
    ASSERT_EQ(lean.size(), full.size());
    for (std::size_t i = 0; i < lean.size(); ++i) {
        int differing = 0;
        for (std::size_t k = 0; k < lean[i].rgba.size(); ++k)
            if (lean[i].rgba[k] != full[i].rgba[k]) ++differing;
        EXPECT_EQ(differing, 0) << "frame " << i;
    }
}

constexpr Pass kLight = Pass::kLight;
constexpr Pass kComp = Pass::kComposite;

INSTANTIATE_TEST_SUITE_P(
    StagesOff, LeanPrograms,
    ::testing::Values(
        LeanCase{"Defaults", {}, {}},
        LeanCase{"NoCaustics", {{"Caustics", 0.0f}}, {{kLight, "uCausScale"}}},
        LeanCase{"NoWrapGlints", {{"Wrap Shine", 0.0f}}, {{kLight, "uWrap"}}},
        LeanCase{"NoStrands", {{"Strands", 0.0f}}, {{kComp, "uStrOn"}, {kComp, "uGlow"}}},
        LeanCase{"NoGlow", {{"Glow", 0.0f}}, {{kComp, "uGlow"}}},
        LeanCase{"NoDrips", {{"Drips", 0.0f}}, {{kComp, "uDripT"}}},
        LeanCase{"MixZero", {{"Mix", 0.0f}},
                 {{kComp, "uMix"}, {kComp, "uLight"}, {kLight, "uCausScale"}, {kLight, "uWrap"}}},
        // Below the strand pass's threshold but still blended.
        LeanCase{"MixTiny", {{"Mix", 0.0005f}}, {{kComp, "uStrOn"}}},
        LeanCase{"AllOff",
                 {{"Caustics", 0.0f}, {"Wrap Shine", 0.0f}, {"Drips", 0.0f}, {"Glow", 0.0f}},
                 {{kLight, "uCausScale"}, {kLight, "uWrap"}, {kComp, "uDripT"},
                  {kComp, "uGlow"}}}),
    [](const ::testing::TestParamInfo<LeanCase>& info) { return std::string(info.param.label); });

}  // namespace
