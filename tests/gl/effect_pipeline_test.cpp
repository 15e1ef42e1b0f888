/*
 * Runs the whole effect through host calls and then checks what its frames left behind: target
 * sizes and formats, which passes drew, uniform values and output pixels. Settings go in by name
 * through ffhost, frames draw into a float output, and the tests then reach into the Silkrun
 * object behind the host's handle for its targets and programs. EffectPipeline holds the input,
 * the output and one instance, so Run must come before anything that reads the instance. The
 * parameterised suites feed tables of cases through this same path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "effect/silkrun.h"
#include "effect/passes/flow_pass.h"
#include "support/ffgl_host.h"
#include "support/fixed_frame_step.h"
#include "support/gl_test_environment.h"
#include "support/gpu_image.h"

namespace {

// The input's size, which also caps the output texture in Run. At a 64 x 36 viewport, input and
// output pixels match one to one, so they can be compared by index.
constexpr int kInW = 64;
constexpr int kInH = 36;

// The handle goes to the plugin base class first and from there down to Silkrun, so that the
// second cast can apply any offset between the two types. The instance must be a live Silkrun, as
// static_cast does not check it.
Silkrun& AsSilkrun(FFInstanceID instance) {
    return *static_cast<Silkrun*>(static_cast<CFFGLPlugin*>(instance));
}

struct Setting {
    const char* name;
    float value;
};

struct TexInfo {
    GLint width, height, format, minFilter;
};

// Asks GL about level 0 of the texture. It binds on whichever unit is active and leaves that
// unit's 2D binding at 0, not at its former texture. The fields start at 0, so a query that GL
// rejects shows up as a size of 0.
TexInfo Describe(GLuint texture) {
    TexInfo info{};
    auto& g = testgl::gl();
    g.BindTexture(hostgl::TEXTURE_2D, texture);
    g.GetTexLevelParameteriv(hostgl::TEXTURE_2D, 0, hostgl::TEXTURE_WIDTH, &info.width);
    g.GetTexLevelParameteriv(hostgl::TEXTURE_2D, 0, hostgl::TEXTURE_HEIGHT, &info.height);
    g.GetTexLevelParameteriv(hostgl::TEXTURE_2D, 0, hostgl::TEXTURE_INTERNAL_FORMAT, &info.format);
    g.GetTexParameteriv(hostgl::TEXTURE_2D, hostgl::TEXTURE_MIN_FILTER, &info.minFilter);
    g.BindTexture(hostgl::TEXTURE_2D, 0);
    return info;
}

// Reads the value stored in the program object. It stays there after the frame, and the program
// need not be in use. The buffer holds four floats, so count may be 1 to 4.
std::vector<float> UniformFloats(GLuint program, const char* name, int count) {
    auto& g = testgl::gl();
    const GLint location = g.GetUniformLocation(program, name);
    if (location < 0) {
        ADD_FAILURE() << "no active uniform " << name;
        // NaN fails each EXPECT_NEAR it meets, and the full length lets callers index the result
        // although the uniform is absent.
        return std::vector<float>(static_cast<std::size_t>(count), NAN);
    }
    float values[4] = {};
    g.GetUniformfv(program, location, values);
    return std::vector<float>(values, values + count);
}

// Returns -1 along with a recorded failure when the uniform is absent. Use Active first where a
// build may rightly lack it.
int UniformInt(GLuint program, const char* name) {
    auto& g = testgl::gl();
    const GLint location = g.GetUniformLocation(program, name);
    if (location < 0) {
        ADD_FAILURE() << "no active uniform " << name;
        return -1;
    }
    GLint value = -1;
    g.GetUniformiv(program, location, &value);
    return value;
}

// False for a uniform the linked program does not have, such as one read only
// by a stage that this build of the program leaves out.
bool Active(GLuint program, const char* name) {
    return testgl::gl().GetUniformLocation(program, name) >= 0;
}

// An image without values counts as all zero, so a read that returned nothing also fails the check
// that the strand pass drew something.
bool AllZero(const testgl::FloatImage& image) {
    for (float v : image.rgba)
        if (v != 0.0f) return false;
    return true;
}

// A keyed subject (an opaque block in the upper middle) on transparent, and
// an output target of the size under test.
class EffectPipeline : public testgl::GLTest {
protected:
    void SetUp() override {
        testgl::GLTest::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so it has to be asked about
        // here before GL is used.
        if (HasFatalFailure()) return;
        pixels_.assign(kInW * kInH * 4, 0.0f);
        // Fills columns 18 to 45 and rows 6 to 29, a block of 28 x 24 opaque pixels. The rest
        // keeps the 0 from assign and is fully transparent.
        for (int y = 6; y < 30; ++y)
            for (int x = 18; x < 46; ++x) {
                // Four floats per pixel, row after row: pixel (18, 6) starts at (6 x 64 + 18) x 4
                // = 1608.
                float* p = &pixels_[(y * kInW + x) * 4];
                p[0] = 0.75f; p[1] = 0.55f; p[2] = 0.45f; p[3] = 1.0f;
            }
        input_ = testgl::MakeFloatTexture(kInW, kInH, pixels_, GL_LINEAR);
    }
    void TearDown() override {
        // Null when the test never called Run or when no instance could be made. Tests with
        // instances of their own end those themselves.
        if (instance_) ffhost::Deinstantiate(instance_);
        output_.Release();
        if (input_) testgl::gl().DeleteTextures(1, &input_);
    }

    // A new instance with output width x height, the settings applied, and
    // frames rendered; null when the instance could not be made.
    Silkrun* Run(int width, int height, const std::vector<Setting>& settings, int frames) {
        // The instance is kept in the fixture for TearDown to end. A second call in the same test
        // would overwrite the handle of the first, so a test calls this once.
        instance_ = ffhost::Instantiate(static_cast<FFUInt32>(width),
                                        static_cast<FFUInt32>(height));
        if (!instance_) return nullptr;
        // The output need not be as large as the viewport: pixels outside it are
        // dropped, which keeps full-HD uniform checks cheap.
        EXPECT_TRUE(output_.Create(std::min(width, kInW), std::min(height, kInH), GL_RGBA32F,
                                   GL_NEAREST, GL_CLAMP_TO_EDGE));
        // The settings go in before the first frame, so even a test that renders a single frame
        // sees them in its uniforms.
        for (const Setting& s : settings) {
            const int index = ffhost::ParamIndex(s.name);
            EXPECT_GE(index, 0) << s.name;
            EXPECT_EQ(ffhost::SetParam(instance_, static_cast<FFUInt32>(index), s.value),
                      FF_SUCCESS)
                << s.name;
        }
        for (int i = 0; i < frames; ++i)
            EXPECT_EQ(ffhost::Frame(instance_, input_, kInW, kInH, output_.fbo), FF_SUCCESS);
        return &AsSilkrun(instance_);
    }

    // Ask again after each frame instead of keeping the result: the composite can change between
    // its full program and a leaner build, and each has its own id and uniforms. Needs a
    // successful Run.
    GLuint Program(Pass which) const { return AsSilkrun(instance_).program(which).id(); }

    std::vector<float> pixels_;
    GLuint input_ = 0;
    fx::RenderTarget output_;
    FFInstanceID instance_ = nullptr;
};

// ---------------------------------------------------------------------------
// Target sizes on real frames.

struct FrameSizeCase {
    int width;
    int height;
    float quality;
    // Expected sizes that vary between cases. The sim target is 32 x 1024 and the flow target 256
    // wide in each of them, so those numbers stand in the test itself.
    GLint strandW, strandH, flowH, combW, combH, lightW, lightH;
};

// gtest prints a case through this operator in its failure messages, in place of the raw bytes of
// the struct.
std::ostream& operator<<(std::ostream& os, const FrameSizeCase& c) {
    return os << c.width << "x" << c.height << " quality " << c.quality;
}

class FrameTargetSizes : public EffectPipeline,
                         public ::testing::WithParamInterface<FrameSizeCase> {};

TEST_P(FrameTargetSizes, AreBuiltAtTheirSizesAndFormats) {
    const FrameSizeCase c = GetParam();
    const Silkrun* run = Run(c.width, c.height, {{"Quality", c.quality}}, 1);
    ASSERT_NE(run, nullptr);
    const Silkrun& effect = *run;

    struct Expect {
        const char* name;
        // A reference into the effect, valid while the fixture's instance lives.
        const fx::RenderTarget& target;
        GLint width, height;
        GLenum format;
    };
    const Expect expects[] = {
        {"sim", effect.target(Pass::kSim), 32, 1024, GL_RGBA32F},
        {"strand", effect.target(Pass::kStrand), c.strandW, c.strandH, GL_RGBA8},
        {"flow", effect.target(Pass::kFlow), 256, c.flowH, GL_RGBA16F},
        {"comb", effect.target(Pass::kComb), c.combW, c.combH, GL_RGBA8},
        {"light", effect.target(Pass::kLight), c.lightW, c.lightH, GL_RGBA16F},
    };
    for (const Expect& e : expects) {
        // Stops the test for a target that was never built, since asking GL about its texture
        // would just add misleading failures.
        ASSERT_NE(e.target.fbo, 0u) << e.name;
        // Ask GL, not the record: this is what the passes actually draw into.
        const TexInfo info = Describe(e.target.color.id);
        EXPECT_EQ(info.width, e.width) << e.name;
        EXPECT_EQ(info.height, e.height) << e.name;
        EXPECT_EQ(info.format, static_cast<GLint>(e.format)) << e.name;
    }
    EXPECT_EQ(testgl::gl().GetError(), hostgl::NO_ERROR);
}

// The flow height follows the output's shape: 256 x 36 / 64 = 144 and 256 x 10 / 20 = 128. Quality
// 0 halves the comb, 64 x 36 to 32 x 18, and quality 3 keeps it whole. The floor then lifts small
// sides: 20 x 10 halves to 10 x 5 and becomes 16 x 16, while the strand and light targets become
// 20 x 16.
INSTANTIATE_TEST_SUITE_P(
    Outputs, FrameTargetSizes,
    ::testing::Values(FrameSizeCase{64, 36, 0.0f, 64, 36, 144, 32, 18, 64, 36},
                      FrameSizeCase{128, 72, 0.0f, 128, 72, 144, 64, 36, 128, 72},
                      FrameSizeCase{64, 36, 3.0f, 64, 36, 144, 64, 36, 64, 36},
                      // Below the 16-texel floor, and a comb that is not halved.
                      FrameSizeCase{20, 10, 0.0f, 20, 16, 128, 16, 16, 20, 16},
                      FrameSizeCase{20, 10, 3.0f, 20, 16, 128, 20, 16, 20, 16}));

TEST_F(EffectPipeline, QualityChangeRebuildsTheCombTextureOnTheNextFrame) {
    Silkrun* run = Run(64, 36, {{"Quality", 3.0f}}, 1);
    ASSERT_NE(run, nullptr);
    const Silkrun& effect = *run;
    // Confirms the full-size comb first. Without this, the smaller size below would not prove a
    // rebuild.
    ASSERT_EQ(Describe(effect.target(Pass::kComb).color.id).width, 64);
    ASSERT_EQ(ffhost::SetParam(instance_, static_cast<FFUInt32>(effect.params().quality), 1.0f),
              FF_SUCCESS);
    ASSERT_EQ(ffhost::Frame(instance_, input_, kInW, kInH, output_.fbo), FF_SUCCESS);
    // Fetches the texture id again, because a rebuilt target may have a new one.
    const TexInfo comb = Describe(effect.target(Pass::kComb).color.id);
    EXPECT_EQ(comb.width, 32);
    EXPECT_EQ(comb.height, 18);
}

// ---------------------------------------------------------------------------
// Which passes run, seen from the targets they leave behind.

struct SkipCase {
    const char* label;
    std::vector<Setting> settings;
    bool strandsDrawn;
    bool combed;
    // The uCombMix value expected in the composite. It is 0 in each case that does not comb.
    float combMix;
};

std::ostream& operator<<(std::ostream& os, const SkipCase& c) { return os << c.label; }

class PassSkipping : public EffectPipeline, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(PassSkipping, LeavesOnlyTheTargetsOfThePassesThatRan) {
    const SkipCase c = GetParam();
    const Silkrun* run = Run(64, 36, c.settings, 2);
    ASSERT_NE(run, nullptr);
    const Silkrun& effect = *run;

    // Always drawn: sim and light.
    EXPECT_TRUE(effect.drew(Pass::kSim));
    EXPECT_TRUE(effect.drew(Pass::kLight));
    EXPECT_EQ(effect.drew(Pass::kStrand), c.strandsDrawn);
    // The flow pass supplies the comb, so both share one expectation: without combing, the flow is
    // not drawn either.
    EXPECT_EQ(effect.drew(Pass::kFlow), c.combed);
    EXPECT_EQ(effect.drew(Pass::kComb), c.combed);

    // A composite built without the strand stage cannot draw strands; one
    // with it is told whether this frame has them.
    const GLuint comp = Program(Pass::kComposite);
    if (Active(comp, "uStrOn"))
        EXPECT_EQ(UniformInt(comp, "uStrOn"), c.strandsDrawn ? 1 : 0);
    else
        EXPECT_FALSE(c.strandsDrawn) << "the composite left out the strands";
    // Only the strand pass makes the strand texture, builds its mip chain and
    // switches its filter.
    if (c.strandsDrawn) {
        // Must hold before the texture is described and read back below.
        ASSERT_TRUE(effect.target(Pass::kStrand).usable());
        const TexInfo strand = Describe(effect.target(Pass::kStrand).color.id);
        EXPECT_EQ(strand.minFilter, static_cast<GLint>(GL_LINEAR_MIPMAP_LINEAR));
        EXPECT_FALSE(AllZero(testgl::ReadTarget(effect.target(Pass::kStrand))))
            << "the strand pass drew nothing";
    } else {
        EXPECT_FALSE(effect.target(Pass::kStrand).usable())
            << "a strand texture was made though no strands show";
    }

    // The instance is new, so a framebuffer exists here just when some frame of this run needed
    // it. That makes a needless allocation visible.
    EXPECT_EQ(effect.target(Pass::kFlow).fbo != 0, c.combed);
    EXPECT_EQ(effect.target(Pass::kComb).fbo != 0, c.combed);
    // At "Mix" 0 the composite is built to show only the input, without the comb mix.
    if (Active(comp, "uCombMix"))
        EXPECT_NEAR(UniformFloats(comp, "uCombMix", 1)[0], c.combMix, 1e-6f);
    else
        EXPECT_EQ(c.combMix, 0.0f) << "the composite left out the comb mix";
    EXPECT_EQ(testgl::gl().GetError(), hostgl::NO_ERROR);
}

// The cases sit on both sides of the 0.001 limit: "Mix" at 0.001 turns strands and comb off, and
// 0.002 turns both on. The comb mix is then the full 0.12, so it is not scaled by "Mix". Turning
// strands off leaves the comb running, and the reverse.
INSTANTIATE_TEST_SUITE_P(
    Settings, PassSkipping,
    ::testing::Values(
        SkipCase{"Defaults", {}, true, true, 0.12f},
        SkipCase{"MixZero", {{"Mix", 0.0f}}, false, false, 0.0f},
        // 0.001 still counts as off.
        SkipCase{"MixAtThreshold", {{"Mix", 0.001f}}, false, false, 0.0f},
        SkipCase{"MixJustOn", {{"Mix", 0.002f}}, true, true, 0.12f},
        SkipCase{"StrandsZero", {{"Strands", 0.0f}}, false, true, 0.12f},
        SkipCase{"StrandOpacityAtThreshold", {{"Strand Opacity", 0.001f}}, false, true, 0.12f},
        SkipCase{"CombPictureZero", {{"Comb Picture", 0.0f}}, true, false, 0.0f},
        // Wet Fall combs at 0.8 of "Comb Picture": 0.8 x 0.00125 = 0.001, still off.
        SkipCase{"CombAmountAtThreshold", {{"Style", 1.0f}, {"Comb Picture", 0.00125f}}, true,
                 false, 0.0f}),
    [](const ::testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.label); });

TEST_F(EffectPipeline, MixZeroPassesTheInputThroughUnchanged) {
    ASSERT_NE(Run(64, 36, {{"Mix", 0.0f}}, 2), nullptr);
    const testgl::FloatImage out = testgl::ReadTarget(output_);
    ASSERT_EQ(out.width, kInW);
    ASSERT_EQ(out.height, kInH);
    // Counts the differing values and reports one number, where a check per value could print
    // thousands of failures. The tolerance covers small rounding in the shader's sampling.
    int differing = 0;
    for (std::size_t i = 0; i < out.rgba.size(); ++i)
        if (std::fabs(out.rgba[i] - pixels_[i]) > 1e-5f) ++differing;
    EXPECT_EQ(differing, 0);
}

TEST_F(EffectPipeline, CombTextureOfAnEarlierFrameIsNotMixedInWhenMixDrops) {
    // Once a comb texture exists, turning "Mix" down to its threshold skips the
    // comb pass: the composite must not mix in strips combed from an earlier
    // picture. (At exactly 0 the composite shows the input alone.)
    Silkrun* run = Run(64, 36, {}, 1);
    ASSERT_NE(run, nullptr);
    const Silkrun& effect = *run;
    // The test needs a comb texture from an earlier frame. Had none been drawn, a comb mix of 0
    // afterwards would prove nothing.
    ASSERT_TRUE(effect.drew(Pass::kComb));
    // Lies below the 0.001 limit but above 0: the comb pass is skipped, yet the composite still
    // blends and so still has uCombMix to read.
    ASSERT_EQ(ffhost::SetParam(instance_, static_cast<FFUInt32>(effect.params().mix), 0.0005f),
              FF_SUCCESS);
    // No strands now: the composite draws with its build without them once the
    // driver has made it in the background, and with the full program until then.
    bool lean = false;
    // The checks run on each frame, so they cover the full program while it is in use as well as
    // the leaner build. Ten frames bound the wait, and the check after the loop fails if the
    // switch never came.
    for (int frame = 0; frame < 10 && !lean; ++frame) {
        ASSERT_EQ(ffhost::Frame(instance_, input_, kInW, kInH, output_.fbo), FF_SUCCESS);
        EXPECT_TRUE(effect.target(Pass::kComb).usable()) << "the comb texture is kept";
        EXPECT_FALSE(effect.drew(Pass::kComb));
        EXPECT_EQ(UniformFloats(Program(Pass::kComposite), "uCombMix", 1)[0], 0.0f);
        lean = !Active(Program(Pass::kComposite), "uStrOn");
    }
    EXPECT_TRUE(lean);
}

// Makes the flow texture impossible to build, as a driver out of memory or
// without half-float targets would: its framebuffer reports itself incomplete.
class FlowTargetFails {
public:
    // Swaps the loader's function pointers, so code that calls GL through them reaches the
    // replacements. One object may live at a time: a second would save Attach as the original, and
    // Attach would then call itself without end.
    FlowTargetFails() {
        attach_ = fx::gl::glFramebufferTexture2D;
        check_ = fx::gl::glCheckFramebufferStatus;
        fx::gl::glFramebufferTexture2D = &Attach;
        fx::gl::glCheckFramebufferStatus = &Check;
    }
    ~FlowTargetFails() {
        fx::gl::glFramebufferTexture2D = attach_;
        fx::gl::glCheckFramebufferStatus = check_;
    }
    // A copy's destructor would put the real functions back while the first object still counts on
    // the replacements.
    FlowTargetFails(const FlowTargetFails&) = delete;
    FlowTargetFails& operator=(const FlowTargetFails&) = delete;

private:
    // Notes the texture and passes the call on. Check receives a framebuffer target and no
    // texture, so this is how it learns which texture is being judged. It relies on the status
    // being asked for after the attachment it concerns.
    static void FX_GLAPI Attach(GLenum target, GLenum attachment, GLenum textarget,
                                GLuint texture, GLint level) {
        attached_ = texture;
        attach_(target, attachment, textarget, texture, level);
    }
    // Refuses a framebuffer by the width of the texture last attached. The other targets in this
    // test have different widths and get the driver's real answer.
    static GLenum FX_GLAPI Check(GLenum target) {
        // Only the flow texture is kFlowWidth wide at this output size.
        if (Describe(attached_).width == kFlowWidth) return 0x8CDD;  // GL_FRAMEBUFFER_UNSUPPORTED
        return check_(target);
    }

    // The state is static because GL calls plain function pointers, which carry no object with
    // them.
    static inline fx::gl::glFramebufferTexture2D_fn attach_ = nullptr;
    static inline fx::gl::glCheckFramebufferStatus_fn check_ = nullptr;
    static inline GLuint attached_ = 0;
};

TEST_F(EffectPipeline, WithoutAFlowTextureNoCombStripsReachTheOutput) {
    // The comb cannot run without this frame's flow. Whatever the comb
    // texture holds then (cleared, or strips from a picture that has moved
    // on) must not be mixed in: the output is the one "Comb Picture" 0 gives.
    testgl::FixedFrameStep step("0.04");
    // Must exist before the first frame builds its targets. It is destroyed when the test body
    // ends, so TearDown runs with the real functions again.
    FlowTargetFails fails;
    // Makes an instance of its own for each call and ends it before returning. Both pictures thus
    // start from the same fresh state and differ just in "Comb Picture".
    auto render = [&](float combPicture, bool* combed) {
        FFInstanceID instance = ffhost::Instantiate(kInW, kInH);
        EXPECT_NE(instance, nullptr);
        fx::RenderTarget output;
        EXPECT_TRUE(output.Create(kInW, kInH, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
        const auto comb = static_cast<FFUInt32>(ffhost::ParamIndex("Comb Picture"));
        EXPECT_EQ(ffhost::SetParam(instance, comb, combPicture), FF_SUCCESS);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ffhost::Frame(instance, input_, kInW, kInH, output.fbo), FF_SUCCESS);
        *combed = AsSilkrun(instance).drew(Pass::kComb);
        // Read before the output is released, as the pixels live in its texture.
        testgl::FloatImage picture = testgl::ReadTarget(output);
        output.Release();
        ffhost::Deinstantiate(instance);
        return picture;
    };
    // Starts as true, so the check below can pass just when the render has stored false.
    bool combed = true, uncombedCombed = true;
    const testgl::FloatImage wanted = render(0.15f, &combed);
    const testgl::FloatImage plain = render(0.0f, &uncombedCombed);
    EXPECT_FALSE(combed);
    ASSERT_EQ(wanted.rgba.size(), plain.rgba.size());
    int differing = 0;
    // Compared without a tolerance: with the fixed frame step, both runs see the same times, so
    // even a faint trace of comb strips would count.
    for (std::size_t i = 0; i < wanted.rgba.size(); ++i)
        if (wanted.rgba[i] != plain.rgba[i]) ++differing;
    EXPECT_EQ(differing, 0) << "values that a comb texture changed";
}

// ---------------------------------------------------------------------------
// Uniform values read back from the linked programs.

TEST_F(EffectPipeline, DefaultsAtFullHDSendTheirValues) {
    // One frame: llvmpipe is slow at this size.
    ASSERT_NE(Run(1920, 1080, {}, 1), nullptr);
    // Programs are fetched after the frame, when their uniforms have been sent. The values follow
    // the 1920 x 1080 viewport, although the output texture is just 64 x 36.
    const GLuint sim = Program(Pass::kSim);
    const GLuint strand = Program(Pass::kStrand);
    const GLuint comb = Program(Pass::kComb);
    const GLuint flow = Program(Pass::kFlow);
    const GLuint comp = Program(Pass::kComposite);

    EXPECT_NEAR(UniformFloats(sim, "uSeg", 1)[0], 0.0145161f, 1e-6f);
    // This and the next value fit a "Clumping" of 0.8 on straight lines between the ends in the
    // table below: 2 + 14 x 0.8 = 13.2, and 6 - 5.1 x 0.8 = 1.92.
    EXPECT_NEAR(UniformFloats(sim, "uClumpSize", 1)[0], 13.2f, 1e-5f);
    EXPECT_NEAR(UniformFloats(sim, "uClumpVar", 1)[0], 1.92f, 1e-5f);
    // The first frame of "Auto Morph" is on the Wet Fall values.
    EXPECT_NEAR(UniformFloats(sim, "uGrav", 1)[0], 1.0f, 1e-6f);
    EXPECT_NEAR(UniformFloats(sim, "uTurb", 1)[0], 0.1f, 1e-6f);
    EXPECT_NEAR(UniformFloats(sim, "uScale", 1)[0], 1.875f, 1e-6f);
    EXPECT_EQ(UniformInt(sim, "uK"), 32);
    EXPECT_EQ(UniformInt(sim, "uFollow"), 1);
    const std::vector<float> area = UniformFloats(sim, "uArea", 4);
    EXPECT_NEAR(area[0], 0.5f, 1e-6f);
    EXPECT_NEAR(area[1], 0.62f, 1e-6f);
    EXPECT_NEAR(area[2], 0.6f, 1e-6f);
    EXPECT_NEAR(area[3], 0.72f, 1e-6f);

    // Widths scale with the strand height over 1080, a factor of 1 here. At the 36 rows of the
    // table below it is 1 / 30, so full thickness gives 6.4 / 30 = 0.213 pixels.
    EXPECT_NEAR(UniformFloats(strand, "uWidthPx", 1)[0], 3.544f, 5e-4f);
    EXPECT_NEAR(UniformFloats(strand, "uClumpSize", 1)[0], 13.2f, 1e-5f);
    const std::vector<float> res = UniformFloats(strand, "uRes", 2);
    // Whole numbers of this size are exact in a float, so no tolerance is needed.
    EXPECT_EQ(res[0], 1920.0f);
    EXPECT_EQ(res[1], 1080.0f);

    EXPECT_NEAR(UniformFloats(comb, "uLen", 1)[0], 0.079f, 1e-6f);
    EXPECT_NEAR(UniformFloats(comb, "uDisp", 1)[0], 0.047f, 1e-6f);
    EXPECT_NEAR(UniformFloats(comb, "uEdge", 1)[0], 1.0f, 1e-6f);
    const std::vector<float> noiseScale = UniformFloats(comb, "uNoiseScale", 2);
    EXPECT_NEAR(noiseScale[0], 1.25f, 1e-6f);
    // The first scale times height over width: 1.25 x 1080 / 1920 = 0.703125.
    EXPECT_NEAR(noiseScale[1], 0.703125f, 1e-6f);
    EXPECT_NEAR(UniformFloats(comb, "uBands", 1)[0], 625.0f / 28.0f, 1e-5f);

    const std::vector<float> size = UniformFloats(flow, "uSize", 2);
    EXPECT_EQ(size[0], 256.0f);
    // 256 x 1080 / 1920 = 144, the flow target's height at this shape.
    EXPECT_EQ(size[1], 144.0f);

    const std::vector<float> px = UniformFloats(comp, "uPx", 2);
    // The size of one output pixel. At about 0.00052, the usual tolerance of 1e-6 would let an
    // error of 0.2 percent through, hence the tighter one.
    EXPECT_NEAR(px[0], 1.0f / 1920.0f, 1e-9f);
    EXPECT_NEAR(px[1], 1.0f / 1080.0f, 1e-9f);
    EXPECT_NEAR(UniformFloats(comp, "uCombMix", 1)[0], 0.12f, 1e-6f);
    EXPECT_EQ(UniformInt(comp, "uStrOn"), 1);
    EXPECT_EQ(UniformInt(comp, "uComb"), 2);
    EXPECT_EQ(UniformInt(comp, "uLight"), 3);
}

struct Expected {
    Pass program;
    const char* uniform;
    // One entry per component, 1 to 4. The length decides how many components are read back.
    std::vector<float> values;
    // Set for uniforms declared as integers. They are read through UniformInt, and just the first
    // value is compared.
    bool isInt = false;
};

struct UniformCase {
    const char* label;
    std::vector<Setting> settings;
    std::vector<Expected> expected;
};

std::ostream& operator<<(std::ostream& os, const UniformCase& c) { return os << c.label; }

class UniformMapping : public EffectPipeline,
                       public ::testing::WithParamInterface<UniformCase> {};

// Renders one frame with the case's settings, then reads each listed uniform from its own program,
// since one setting can feed several passes that must agree. The message names the component and
// the program, as the same uniform name occurs in more than one.
TEST_P(UniformMapping, SendsTheValueOfTheSetting) {
    const UniformCase& c = GetParam();
    ASSERT_NE(Run(64, 36, c.settings, 1), nullptr);
    for (const Expected& e : c.expected) {
        const GLuint program = Program(e.program);
        if (e.isInt) {
            EXPECT_EQ(UniformInt(program, e.uniform), static_cast<int>(e.values[0])) << e.uniform;
            continue;
        }
        const std::vector<float> got =
            UniformFloats(program, e.uniform, static_cast<int>(e.values.size()));
        for (std::size_t i = 0; i < e.values.size(); ++i)
            EXPECT_NEAR(got[i], e.values[i], 1e-5f)
                << e.uniform << "[" << i << "] of program " << RowOf(e.program).name;
    }
}

constexpr Pass kSim = Pass::kSim;
constexpr Pass kStrand = Pass::kStrand;
constexpr Pass kFlow = Pass::kFlow;
constexpr Pass kComb = Pass::kComb;

// The strand height at a 64 x 36 output is 36.
constexpr float kStrandHeightScale = 36.0f / 1080.0f;

// For a direction a, down is (sin a, -cos a) and the wind (cos a, sin a). At 90 degrees these are
// (1, 0) and (0, 1). The comb's uU is 1.6 x (wind + 0.18 x down), which there gives (0.288, 1.6).
// Opposite angles are both listed because a sign error in one term could cancel out at a single
// angle.
INSTANTIATE_TEST_SUITE_P(
    Settings, UniformMapping,
    ::testing::Values(
        // Directions turn gravity and wind together, counter-clockwise. Wind Blow
        // has both gravity (0.18) and wind (1), so the comb's uniform flow shows
        // each term's sign.
        UniformCase{"Direction0",
                    {{"Style", 4.0f}, {"Direction", 0.0f}},
                    {{kSim, "uDown", {0.0f, -1.0f}},
                     {kSim, "uWindDir", {1.0f, 0.0f}},
                     {kFlow, "uDown", {0.0f, -1.0f}},
                     {kFlow, "uWindDir", {1.0f, 0.0f}},
                     {kComb, "uU", {1.6f, -1.6f * 0.18f}}}},
        UniformCase{"Direction90",
                    {{"Style", 4.0f}, {"Direction", 90.0f}},
                    {{kSim, "uDown", {1.0f, 0.0f}},
                     {kSim, "uWindDir", {0.0f, 1.0f}},
                     {kFlow, "uDown", {1.0f, 0.0f}},
                     {kFlow, "uWindDir", {0.0f, 1.0f}},
                     {kComb, "uU", {1.6f * 0.18f, 1.6f}}}},
        UniformCase{"DirectionMinus90",
                    {{"Style", 4.0f}, {"Direction", -90.0f}},
                    {{kSim, "uDown", {-1.0f, 0.0f}},
                     {kSim, "uWindDir", {0.0f, -1.0f}},
                     {kFlow, "uDown", {-1.0f, 0.0f}},
                     {kFlow, "uWindDir", {0.0f, -1.0f}},
                     {kComb, "uU", {-1.6f * 0.18f, -1.6f}}}},
        // Gravity points up the picture, so the hair rises.
        UniformCase{"Direction180",
                    {{"Style", 4.0f}, {"Direction", 180.0f}},
                    {{kSim, "uDown", {0.0f, 1.0f}},
                     {kSim, "uWindDir", {-1.0f, 0.0f}},
                     {kFlow, "uDown", {0.0f, 1.0f}},
                     {kFlow, "uWindDir", {-1.0f, 0.0f}},
                     {kComb, "uU", {-1.6f, 1.6f * 0.18f}}}},
        UniformCase{"ClumpingZero",
                    {{"Clumping", 0.0f}},
                    {{kSim, "uClumpSize", {2.0f}},
                     {kSim, "uClumpVar", {6.0f}},
                     {kStrand, "uClumpSize", {2.0f}}}},
        UniformCase{"ClumpingOne",
                    {{"Clumping", 1.0f}},
                    {{kSim, "uClumpSize", {16.0f}},
                     {kSim, "uClumpVar", {0.9f}},
                     {kStrand, "uClumpSize", {16.0f}}}},
        UniformCase{"ThicknessZero",
                    {{"Thickness", 0.0f}},
                    {{kStrand, "uWidthPx", {0.4f * kStrandHeightScale}}}},
        UniformCase{"ThicknessOne",
                    {{"Thickness", 1.0f}},
                    {{kStrand, "uWidthPx", {6.4f * kStrandHeightScale}}}},
        UniformCase{"UnderwaterFloat",
                    {{"Style", 2.0f}},
                    {{kComb, "uEdge", {0.06862f}},
                     {kFlow, "uGrav", {0.14f}},
                     {kSim, "uTurb", {0.95f}},
                     {kSim, "uLife", {0.07f}}}},
        UniformCase{"WindBlow",
                    {{"Style", 4.0f}},
                    {{kComb, "uEdge", {1.0f}}, {kFlow, "uWind", {1.0f}}}},
        UniformCase{"TangleWithDoubleTurbulence",
                    {{"Style", 5.0f}, {"Turbulence", 2.0f}},
                    {{kSim, "uTurb", {3.4f}},
                     {kFlow, "uTurb", {3.4f}},
                     {kFlow, "uScale", {3.375f}},
                     {kSim, "uScale", {3.375f}},
                     {kFlow, "uSwirl", {0.25f}}}},
        UniformCase{"CombLengthFull",
                    {{"Comb Length", 1.0f}, {"Style", 1.0f}},
                    {{kComb, "uLen", {0.175f}}, {kComb, "uDisp", {0.095f}}}},
        UniformCase{"FollowSubjectOff",
                    {{"Follow Subject", 0.0f}},
                    {{kSim, "uFollow", {0.0f}, true}}},
        UniformCase{"CustomHairColour",
                    {{"Hair Color", 7.0f},
                     {"Custom Color", 0.1f},
                     {"Custom Color_green", 0.2f},
                     {"Custom Color_blue", 0.3f}},
                    {{kStrand, "uPalette", {7.0f}, true},
                     {kStrand, "uCustom", {0.1f, 0.2f, 0.3f}}}},
        UniformCase{"AreaAtItsLimits",
                    {{"Area X", 0.0f},
                     {"Area Y", 1.0f},
                     {"Area Width", 1.5f},
                     {"Area Height", 0.02f}},
                    {{kSim, "uArea", {0.0f, 1.0f, 1.5f, 0.02f}},
                     {kFlow, "uArea", {0.0f, 1.0f, 1.5f, 0.02f}}}}),
    [](const ::testing::TestParamInfo<UniformCase>& info) {
        // Becomes part of the test's name, so labels must be unique and made of letters, digits or
        // underscores.
        return std::string(info.param.label);
    });

}  // namespace
