// fx::FxPlugin's lifecycle and frame checks, without a GL context: the entry
// points the framework itself calls are replaced by fakes, a recording effect
// stands in for Silkrun's hooks, and the frame clock runs on a fake clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "effect/silkrun.h"
#include "framework/frame_clock.h"
#include "gl/gl_api.h"
#include "gl/gl_loader.h"
#include "support/ffgl_host.h"

namespace {

GLuint g_nextVertexArray = 0;  // what the fake glGenVertexArrays hands out
int g_vertexArraysDeleted = 0;
// Seconds on the fake clock. Tests advance it by hand, so each gap between frames is chosen
// exactly and no real time matters.
double g_now = 0.0;
double FakeNow() { return g_now; }

// Assigns the entry points as function pointers. A lambda converts to one only if it captures
// nothing, which is why the fakes keep their state in the globals above. The two vertex array
// functions have a visible effect; the rest merely have to be callable.
void InstallFakeGL() {
    fx::gl::glGenVertexArrays = [](GLsizei n, GLuint* arrays) {
        // Every name requested gets the same value, so setting g_nextVertexArray to 0 makes the
        // driver appear to have no vertex array to give.
        for (GLsizei i = 0; i < n; ++i) arrays[i] = g_nextVertexArray;
    };
    // Adds the number of names deleted, not the number of calls.
    fx::gl::glDeleteVertexArrays = [](GLsizei n, const GLuint*) { g_vertexArraysDeleted += n; };
    fx::gl::glActiveTexture = [](GLenum) {};
    fx::gl::glBlendEquation = [](GLenum) {};
    fx::gl::glUseProgram = [](GLuint) {};
    fx::gl::glBindVertexArray = [](GLuint) {};
    fx::gl::glBindBuffer = [](GLenum, GLuint) {};
    fx::gl::glBindFramebuffer = [](GLenum, GLuint) {};
}

// An effect that only records what the framework hands it.
class RecordingEffect : public fx::FxPlugin {
public:
    RecordingEffect() {
        AddFloatParam("Amount", 0.5f, 0.0f, 1.0f, nullptr);
        FinishParams();
    }
    // The call is counted before the outcome is returned, so a creation told to fail still shows
    // up in createCalls.
    bool CreateGLResources() override {
        ++createCalls;
        return createSucceeds;
    }
    void ReleaseGLResources() override { ++releaseCalls; }
    // Stores a copy, so a test can still compare an early frame after later ones have changed the
    // size, tempo or time.
    void RenderFrame(const fx::FrameContext& frame) override { frames.push_back(frame); }

    bool createSucceeds = true;
    int createCalls = 0;
    int releaseCalls = 0;
    std::vector<fx::FrameContext> frames;
};

// Taking the base class by reference converts a derived effect to its CFFGLPlugin part before the
// address becomes an instance handle.
FFInstanceID Handle(CFFGLPlugin& plugin) { return &plugin; }

// Puts the process-wide state (environment variable, fixed step, clock, GL entry points) into a
// known condition around each test. googletest builds a new fixture per test, so the effect's
// counters start at zero.
class FakeGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string before the unset, because the pointer from getenv need not survive
        // a change to the environment.
        if (const char* saved = std::getenv("FXQIM_FIXED_DT")) savedFixedDt_ = saved;
        unsetenv("FXQIM_FIXED_DT");
        // The fixed step is read once and then kept for the whole process, so it has to be
        // forgotten after the variable is cleared; otherwise a value read by an earlier test would
        // replace the fake clock's steps.
        fx::ResetFixedStepForTesting();
        fx::SetMonotonicClockForTesting(&FakeNow);
        g_now = 1.0;
        fx::ResetGLLoaderForTesting();
        // Installed after the loader reset, so that the reset cannot undo the fakes.
        InstallFakeGL();
        g_nextVertexArray = 5;
        g_vertexArraysDeleted = 0;
    }

    void TearDown() override {
        fx::ResetGLLoaderForTesting();
        fx::SetMonotonicClockForTesting(nullptr);
        // Nothing to restore when the variable was unset at the start, since SetUp left it unset.
        // The restore comes before the fixed step reset so that the next read sees the original
        // value.
        if (savedFixedDt_)
            setenv("FXQIM_FIXED_DT", savedFixedDt_->c_str(), 1);
        fx::ResetFixedStepForTesting();
    }

    // A well-formed single-input frame into framebuffer 3.
    FFUInt32 GoodFrame(CFFGLPlugin& plugin, FFUInt32 width = 640, FFUInt32 height = 360,
                       FFUInt32 hardwareWidth = 0, FFUInt32 hardwareHeight = 0) {
        // 11 is the input texture's handle, which FrameSizes checks for in the recorded frame.
        // Hardware sizes left at 0 mean unknown.
        return ffhost::Frame(Handle(plugin), 11, width, height, 3, hardwareWidth, hardwareHeight);
    }

    // Constructed before SetUp and destroyed after TearDown, so neither its constructor nor its
    // destructor runs with the fakes in place.
    RecordingEffect effect_;

private:
    std::optional<std::string> savedFixedDt_;
};

// ---------------------------------------------------------------------------
// GL initialise and release.

struct LifecycleCase {
    const char* label;
    GLuint vertexArray;  // 0: the driver gave none
    bool createSucceeds;
    FFUInt32 initResult;
    int createCalls;
    int releaseCalls;  // after the kit's GL release that follows
    int vertexArraysDeleted;
};

// googletest prints parameters through this, so a failure shows the label instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const LifecycleCase& c) { return os << c.label; }

class Lifecycle : public FakeGLTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(Lifecycle, InitialiseThenRelease) {
    const LifecycleCase& c = GetParam();
    // Both switches must be set before InitGL, which asks for the vertex array and runs the
    // creation hook.
    g_nextVertexArray = c.vertexArray;
    effect_.createSucceeds = c.createSucceeds;

    const FFGLViewportStruct viewport{0, 0, 800, 600};
    EXPECT_EQ(effect_.InitGL(&viewport), c.initResult);
    EXPECT_EQ(effect_.glReady(), c.initResult == FF_SUCCESS);
    EXPECT_EQ(effect_.resourcesReady(), c.initResult == FF_SUCCESS);
    EXPECT_EQ(effect_.createCalls, c.createCalls);

    // The kit releases every instance before deleting it, failed or not; the
    // effect's release must not run twice for one creation.
    EXPECT_EQ(effect_.DeInitGL(), FF_SUCCESS);
    EXPECT_EQ(effect_.releaseCalls, c.releaseCalls);
    EXPECT_EQ(g_vertexArraysDeleted, c.vertexArraysDeleted);
    EXPECT_FALSE(effect_.glReady());
    EXPECT_FALSE(effect_.resourcesReady());
    EXPECT_EQ(effect_.drawContext().vao, 0u);
    // The frame itself is well formed, so the refusal comes from the released state, and the
    // render hook must not have been reached.
    EXPECT_EQ(GoodFrame(effect_), FF_FAIL);
    EXPECT_TRUE(effect_.frames.empty());
}

// When the creation hook fails, its release hook still runs once and the vertex array is deleted,
// so CreateGLResources may stop halfway and leave the cleanup to ReleaseGLResources. Without a
// vertex array the creation hook is never called, so there is nothing to release or delete.
const LifecycleCase kLifecycleCases[] = {
    {"Ready", 5, true, FF_SUCCESS, 1, 1, 1},
    {"ResourcesFail", 5, false, FF_FAIL, 1, 1, 1},
    {"NoVertexArray", 0, true, FF_FAIL, 0, 0, 0},
};

// The labels become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(GL, Lifecycle, ::testing::ValuesIn(kLifecycleCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Frames the framework must refuse.

enum class Fault { NullStruct, NoInputs, NullArray, NullEntry, NoHandle, NoWidth, NoHeight };

struct FaultCase {
    const char* label;
    Fault fault;
};

std::ostream& operator<<(std::ostream& os, const FaultCase& c) { return os << c.label; }

// Starts from a valid one-input frame and breaks a single thing, so a refusal can be put down to
// that fault alone. The structs are locals, valid just for the duration of the call.
FFUInt32 MalformedFrame(FFInstanceID instance, Fault fault) {
    FFGLTextureStruct texture{640, 360, 1024, 512, 11};
    FFGLTextureStruct* inputs[1] = {&texture};
    ProcessOpenGLStruct frame{1, inputs, 3};
    switch (fault) {
        case Fault::NullStruct: return ffhost::CallPtr(FF_PROCESSOPENGL, nullptr, instance).UIntValue;
        case Fault::NoInputs: frame.numInputTextures = 0; break;
        case Fault::NullArray: frame.inputTextures = nullptr; break;
        // The frame points at this array, so clearing the entry here changes what the plug-in
        // sees.
        case Fault::NullEntry: inputs[0] = nullptr; break;
        case Fault::NoHandle: texture.Handle = 0; break;
        case Fault::NoWidth: texture.Width = 0; break;
        case Fault::NoHeight: texture.Height = 0; break;
    }
    return ffhost::CallPtr(FF_PROCESSOPENGL, &frame, instance).UIntValue;
}

class MalformedFrameTest : public FakeGLTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(MalformedFrameTest, RefusedWithoutTouchingTheClock) {
    const FFGLViewportStruct viewport{0, 0, 0, 0};
    ASSERT_EQ(effect_.InitGL(&viewport), FF_SUCCESS);

    // The clock reads 1.5, 2.0 and 2.5 at the refused frames and 3.0 at the good one. Had a
    // refused frame started the clock, the good one would see a gap of 0.5, capped to 0.1, instead
    // of the nominal first step of 1/60.
    for (int attempt = 0; attempt < 3; ++attempt) {
        g_now += 0.5;
        EXPECT_EQ(MalformedFrame(Handle(effect_), GetParam().fault), FF_FAIL);
    }
    EXPECT_TRUE(effect_.frames.empty());

    // Had the refused frames run the clock, this would not be a first frame.
    g_now += 0.5;
    ASSERT_EQ(GoodFrame(effect_), FF_SUCCESS);
    ASSERT_EQ(effect_.frames.size(), 1u);
    // This reference is good until the next accepted frame, whose push_back may move the vector's
    // storage.
    const fx::FrameContext& first = effect_.frames[0];
    EXPECT_EQ(first.frameIndex, 0u);
    EXPECT_EQ(first.dt, 0.016666668f);
    EXPECT_EQ(first.time, 1.0 / 60.0);
    EXPECT_FALSE(first.newBeat);
    EXPECT_FALSE(first.newBar);

    // Nor do refused frames between two good ones: the gap spans them.
    g_now += 0.03125;
    EXPECT_EQ(MalformedFrame(Handle(effect_), GetParam().fault), FF_FAIL);
    g_now += 0.03125;
    ASSERT_EQ(GoodFrame(effect_), FF_SUCCESS);
    ASSERT_EQ(effect_.frames.size(), 2u);
    EXPECT_EQ(effect_.frames[1].frameIndex, 1u);
    // Two advances of 0.03125 make 0.0625, exact in binary, so equality holds. A refused frame
    // that ran the clock would leave 0.03125.
    EXPECT_EQ(effect_.frames[1].dt, 0.0625f);

    EXPECT_EQ(effect_.DeInitGL(), FF_SUCCESS);
}

// InitGL is never called here, so the instance is unready as well as the frame malformed; the test
// does not tell which check refuses first.
TEST_P(MalformedFrameTest, SilkrunWithoutGLRefusesToo) {
    Silkrun silkrun;
    EXPECT_EQ(MalformedFrame(Handle(silkrun), GetParam().fault), FF_FAIL);
}

const FaultCase kFaultCases[] = {
    {"NullStruct", Fault::NullStruct}, {"NoInputs", Fault::NoInputs},
    {"NullArray", Fault::NullArray},   {"NullEntry", Fault::NullEntry},
    {"HandleZero", Fault::NoHandle},   {"WidthZero", Fault::NoWidth},
    {"HeightZero", Fault::NoHeight},
};

INSTANTIATE_TEST_SUITE_P(Faults, MalformedFrameTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Neither effect has had InitGL, and the frames are valid, so readiness is the one thing that can
// refuse them.
TEST_F(FakeGLTest, NotReadyRefusesWellFormedFrames) {
    Silkrun silkrun;
    EXPECT_EQ(GoodFrame(silkrun), FF_FAIL);
    EXPECT_EQ(GoodFrame(effect_), FF_FAIL);
    EXPECT_TRUE(effect_.frames.empty());
}

TEST_F(FakeGLTest, PauseOfRefusedFramesIsCappedAtTheNextGoodOne) {
    const FFGLViewportStruct viewport{0, 0, 0, 0};
    ASSERT_EQ(effect_.InitGL(&viewport), FF_SUCCESS);
    ASSERT_EQ(GoodFrame(effect_), FF_SUCCESS);
    // Twenty refusals 0.1 apart make a pause of about two seconds, which the next good frame sees
    // whole and caps to 0.1. Had the refused frames run the clock, the last of them would share
    // the good frame's reading and leave a step of 0.
    for (int i = 0; i < 20; ++i) {
        g_now += 0.1;
        ASSERT_EQ(MalformedFrame(Handle(effect_), Fault::NoInputs), FF_FAIL);
    }
    ASSERT_EQ(GoodFrame(effect_), FF_SUCCESS);
    ASSERT_EQ(effect_.frames.size(), 2u);
    EXPECT_EQ(effect_.frames[1].dt, 0.1f);
    effect_.DeInitGL();
}

// ---------------------------------------------------------------------------
// What the render hook receives.

struct SizeCase {
    const char* label;
    FFUInt32 viewportWidth, viewportHeight;
    // The picture's size, then the size of the texture that holds it, which may be larger.
    FFUInt32 width, height, hardwareWidth, hardwareHeight;
    float maxU, maxV;
    FFUInt32 outWidth, outHeight;
};

std::ostream& operator<<(std::ostream& os, const SizeCase& c) { return os << c.label; }

class FrameSizes : public FakeGLTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FrameSizes, RecordTakesInputAndViewport) {
    const SizeCase& c = GetParam();
    const FFGLViewportStruct viewport{0, 0, c.viewportWidth, c.viewportHeight};
    ASSERT_EQ(effect_.InitGL(&viewport), FF_SUCCESS);
    ASSERT_EQ(GoodFrame(effect_, c.width, c.height, c.hardwareWidth, c.hardwareHeight),
              FF_SUCCESS);
    ASSERT_EQ(effect_.frames.size(), 1u);
    const fx::FrameContext& f = effect_.frames[0];
    EXPECT_EQ(f.inputTexture, 11u);
    EXPECT_EQ(f.inputWidth, c.width);
    EXPECT_EQ(f.inputHeight, c.height);
    EXPECT_EQ(f.maxU, c.maxU);
    EXPECT_EQ(f.maxV, c.maxV);
    EXPECT_EQ(f.width, c.outWidth);
    EXPECT_EQ(f.height, c.outHeight);
    effect_.DeInitGL();
}

// maxU and maxV are picture size over texture size: 1280 / 2048 = 0.625 and 720 / 1024 = 0.703125,
// both exact in a float. An unknown hardware size gives 1. Each axis is settled on its own, and so
// is the output: a viewport of 800 by 0 takes its height, 360, from the input.
const SizeCase kSizeCases[] = {
    {"PaddedTexture", 1920, 1080, 1280, 720, 2048, 1024, 0.625f, 0.703125f, 1920, 1080},
    {"UnknownHardwareSize", 1920, 1080, 1280, 720, 0, 0, 1.0f, 1.0f, 1920, 1080},
    {"UnknownHardwareWidthOnly", 0, 0, 1280, 720, 0, 1024, 1.0f, 0.703125f, 1280, 720},
    {"NoViewportTakesInputSize", 0, 0, 640, 360, 640, 360, 1.0f, 1.0f, 640, 360},
    {"ViewportWidthOnly", 800, 0, 640, 360, 0, 0, 1.0f, 1.0f, 800, 360},
};

INSTANTIATE_TEST_SUITE_P(Frames, FrameSizes, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(FakeGLTest, ResizeAndBeatReachTheNextFrame) {
    const FFGLViewportStruct viewport{0, 0, 1920, 1080};
    ASSERT_EQ(effect_.InitGL(&viewport), FF_SUCCESS);
    ASSERT_EQ(GoodFrame(effect_), FF_SUCCESS);

    const FFGLViewportStruct resized{0, 0, 1280, 720};
    EXPECT_EQ(ffhost::CallPtr(FF_RESIZE, &resized, Handle(effect_)).UIntValue, FF_SUCCESS);
    EXPECT_EQ(ffhost::Beat(Handle(effect_), 140.0f, 0.5f), FF_SUCCESS);
    g_now += 0.0625;
    ASSERT_EQ(GoodFrame(effect_), FF_SUCCESS);

    // The first record must keep the old width and the default tempo of 120; the resize and the
    // beat show up from the second frame on.
    ASSERT_EQ(effect_.frames.size(), 2u);
    EXPECT_EQ(effect_.frames[0].width, 1920u);
    EXPECT_EQ(effect_.frames[0].bpm, 120.0f);
    const fx::FrameContext& f = effect_.frames[1];
    EXPECT_EQ(f.width, 1280u);
    EXPECT_EQ(f.height, 720u);
    EXPECT_EQ(f.bpm, 140.0f);
    EXPECT_EQ(f.frameIndex, 1u);
    // The first frame's nominal step plus the 0.0625 the clock moved since.
    EXPECT_EQ(f.time, 1.0 / 60.0 + 0.0625);
    effect_.DeInitGL();
}

}  // namespace
