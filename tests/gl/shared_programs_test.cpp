// Instances on one GL context share their programs and never see each other's
// settings; instances on unrelated contexts never touch each other's objects;
// and no frame waits for a shader build.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "effect/program_table.h"
#include "effect/silkrun.h"
#include "host/core/gl_context.h"
#include "support/ffgl_host.h"
#include "support/fixed_frame_step.h"
#include "support/gl_test_environment.h"
#include "support/gpu_image.h"

namespace {

constexpr int kW = 64;
constexpr int kH = 36;

using Settings = std::vector<std::pair<const char*, float>>;

// An instance id is an untyped pointer, so it is first turned back into the plug-in base class and
// then cast down, which lets the compiler apply any offset between the two. The id must be that of
// a live instance.
Silkrun& AsSilkrun(FFInstanceID instance) {
    return *static_cast<Silkrun*>(static_cast<CFFGLPlugin*>(instance));
}

// The ids follow the order of kPassTable, so two lists are equal only if the instances use the
// same program for each pass.
std::vector<GLuint> ProgramIds(FFInstanceID instance) {
    std::vector<GLuint> ids;
    for (const PassRow& row : kPassTable)
        ids.push_back(AsSilkrun(instance).program(row.pass).id());
    return ids;
}

// A subject in the middle of a transparent picture, and an output target.
struct Scene {
    // The texture and the target belong to the context that was current in Make, so Release needs
    // that same context to be current.
    GLuint input = 0;
    fx::RenderTarget output;

    bool Make() {
        // All zeros, so the picture is transparent wherever the loops below do not write.
        std::vector<float> rgba(kW * kH * 4, 0.0f);
        // Rows 8 to 29 and columns 20 to 43 become opaque: 22 by 24, or 528 texels, with a
        // transparent border on all sides.
        for (int y = 8; y < 30; ++y)
            for (int x = 20; x < 44; ++x) {
                // Four floats per texel, row by row: column 20 of row 8 starts at (8 * 64 + 20) *
                // 4 = 2128.
                float* p = &rgba[(y * kW + x) * 4];
                p[0] = 0.8f; p[1] = 0.6f; p[2] = 0.5f; p[3] = 1.0f;
            }
        input = testgl::MakeFloatTexture(kW, kH, rgba, GL_LINEAR);
        // Without a texture the target is not created at all. If only the target fails, the
        // texture stays in input for Release to delete.
        return input && output.Create(kW, kH, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE);
    }
    void Release() {
        if (input) testgl::gl().DeleteTextures(1, &input);
        // Cleared so that a second Release does not delete the same name again.
        input = 0;
        output.Release();
    }
    FFUInt32 Frame(FFInstanceID instance) const {
        return ffhost::Frame(instance, input, kW, kH, output.fbo);
    }
};

FFInstanceID Instantiate(const Settings& settings = {}) {
    FFInstanceID instance = ffhost::Instantiate(kW, kH);
    // Callers have to check for null before using the id.
    if (!instance) return nullptr;
    // Settings go by parameter name. One that is refused is reported with its name but does not
    // stop the rest, and the instance is still returned.
    for (const auto& [name, value] : settings)
        EXPECT_EQ(ffhost::SetParam(instance, static_cast<FFUInt32>(ffhost::ParamIndex(name)), value),
                  FF_SUCCESS)
            << name;
    return instance;
}

class SharedPrograms : public testgl::GLTest {
protected:
    void SetUp() override {
        testgl::GLTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before any GL call is made.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(scene_.Make());
        // The tests compare against this baseline and not against zero, so sets that were already
        // alive do not disturb them.
        setsBefore_ = LiveProgramSets();
    }
    void TearDown() override {
        // A test may end with another context current, or with none after destroying its own.
        // scene_ was made on the environment's context and has to be released there.
        testgl::MakeEnvironmentCurrent();
        scene_.Release();
        // By now each test should have removed its instances, so a higher count means that a set
        // was kept alive without an owner.
        EXPECT_EQ(LiveProgramSets(), setsBefore_) << "a program set outlived its instances";
    }

    Scene scene_;
    int setsBefore_ = 0;
};

TEST_F(SharedPrograms, InstancesOnOneContextShareAndTheLastOneDeletes) {
    FFInstanceID first = Instantiate();
    FFInstanceID second = Instantiate();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Copied while the first instance is alive, since the ids are needed after both instances are
    // gone.
    const std::vector<GLuint> ids = ProgramIds(first);
    EXPECT_EQ(ProgramIds(second), ids);
    for (GLuint id : ids) EXPECT_NE(id, 0u);
    // Two instances but one more set than before: the second joined the first one's set.
    EXPECT_EQ(LiveProgramSets(), setsBefore_ + 1);

    // The first to go leaves the programs to the other, which keeps drawing.
    ASSERT_EQ(scene_.Frame(first), FF_SUCCESS);
    ASSERT_EQ(ffhost::Deinstantiate(first), FF_SUCCESS);
    for (GLuint id : ids) EXPECT_TRUE(testgl::gl().IsProgram(id)) << id;
    EXPECT_EQ(scene_.Frame(second), FF_SUCCESS);

    ASSERT_EQ(ffhost::Deinstantiate(second), FF_SUCCESS);
    // With the last instance gone, the programs themselves must be deleted too, not only dropped
    // from the count.
    for (GLuint id : ids) EXPECT_FALSE(testgl::gl().IsProgram(id)) << id;
    EXPECT_EQ(testgl::gl().GetError(), hostgl::NO_ERROR);
}

// Every uniform a frame reads is set in that frame: two instances at different
// settings, rendered in turn through the same programs, each give exactly the
// frames a lone instance gives.
TEST_F(SharedPrograms, InstancesRenderedInTurnMatchLoneInstances) {
    // A fixed step keeps the clock out of the result, so that frame n of a lone run can be
    // compared exactly with frame n of the shared run.
    testgl::FixedFrameStep step("0.04");
    constexpr int kFrames = 6;
    const Settings looks[2] = {
        {},
        {{"Style", 3.0f}, {"Hair Color", 5.0f}, {"Strands", 0.4f}, {"Caustics", 0.0f},
         {"Drips", 0.0f}, {"Comb Picture", 0.8f}, {"Direction", 60.0f}, {"Mix", 0.7f}},
    };
    std::vector<testgl::FloatImage> lone[2];
    for (int look = 0; look < 2; ++look) {
        // Each lone instance is removed before the next is made, so the reference pictures come
        // from programs that no other instance of this test was using.
        FFInstanceID instance = Instantiate(looks[look]);
        ASSERT_NE(instance, nullptr);
        for (int frame = 0; frame < kFrames; ++frame) {
            ASSERT_EQ(scene_.Frame(instance), FF_SUCCESS);
            lone[look].push_back(testgl::ReadTarget(scene_.output));
        }
        ASSERT_EQ(ffhost::Deinstantiate(instance), FF_SUCCESS);
    }
    // Guards the test itself: if both looks gave the same picture, settings leaking from one
    // instance to the other could not be seen.
    ASSERT_NE(lone[0].back().rgba, lone[1].back().rgba) << "the two looks should differ";

    FFInstanceID both[2] = {Instantiate(looks[0]), Instantiate(looks[1])};
    ASSERT_NE(both[0], nullptr);
    ASSERT_NE(both[1], nullptr);
    // The order is look 0, look 1, look 0 and so on, so after the first frame each one follows a
    // frame drawn with the other settings. A uniform left unset would keep the other look's value.
    for (int frame = 0; frame < kFrames; ++frame)
        for (int look = 0; look < 2; ++look) {
            ASSERT_EQ(scene_.Frame(both[look]), FF_SUCCESS);
            // Compared float for float with no tolerance, against the frame of the same number
            // from the lone run.
            EXPECT_EQ(testgl::ReadTarget(scene_.output).rgba, lone[look][frame].rgba)
                << "look " << look << ", frame " << frame;
        }
    for (FFInstanceID instance : both) EXPECT_EQ(ffhost::Deinstantiate(instance), FF_SUCCESS);
}

// A second context gets programs of its own; releasing on one context never
// deletes the other's. Many create/release cycles on both leak nothing.
TEST_F(SharedPrograms, UnrelatedContextsKeepTheirOwnProgramsThroughManyCycles) {
    FFInstanceID here = Instantiate();
    ASSERT_NE(here, nullptr);
    const std::vector<GLuint> hereIds = ProgramIds(here);

    HostGLContext other;
    std::string error;
    // There is no MakeCurrent between this and the calls below, which rely on the new context
    // being current once Create returns.
    ASSERT_TRUE(other.Create(&error)) << error;
    Scene otherScene;
    ASSERT_TRUE(otherScene.Make());
    FFInstanceID there = Instantiate();
    ASSERT_NE(there, nullptr);
    // One set per context: the baseline plus one for here and one for there.
    EXPECT_EQ(LiveProgramSets(), setsBefore_ + 2);
    // Names are counted per context, so these may be the same numbers as hereIds. That is why the
    // checks below switch context before asking GL about an id.
    const std::vector<GLuint> thereIds = ProgramIds(there);

    // Instances come and go on both contexts while one on each stays.
    constexpr int kCycles = 1000;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        // Even cycles run on the environment's context and odd ones on the other, 500 each.
        const bool onOther = cycle % 2 == 1;
        ASSERT_TRUE(onOther ? other.MakeCurrent() : testgl::MakeEnvironmentCurrent());
        // An instance belongs to the context that is current here, and the same one stays current
        // until it is removed at the end of the cycle.
        FFInstanceID visitor = ffhost::Instantiate(kW, kH);
        ASSERT_NE(visitor, nullptr) << "cycle " << cycle;
        // The visitor must have joined the set held by the instance that stays on this context,
        // not built its own or picked up the other's.
        ASSERT_EQ(ProgramIds(visitor), onOther ? thereIds : hereIds) << "cycle " << cycle;
        // The names are copied now because the instance that holds them is gone when they are
        // checked.
        const GLuint noise = AsSilkrun(visitor).noiseTexture().id;
        GLuint light = 0;
        if (cycle % 100 == 0) {
            ASSERT_EQ((onOther ? otherScene : scene_).Frame(visitor), FF_SUCCESS);
            light = AsSilkrun(visitor).target(Pass::kLight).fbo;
        }
        ASSERT_EQ(ffhost::Deinstantiate(visitor), FF_SUCCESS);
        // What the visitor made on its own is gone with it.
        ASSERT_FALSE(testgl::gl().IsTexture(noise)) << "cycle " << cycle;
        // Zero means that no frame was drawn in this cycle, so there is no framebuffer to check.
        if (light) {
            ASSERT_FALSE(testgl::gl().IsFramebuffer(light)) << "cycle " << cycle;
        }
    }
    // A thousand visitors later there are still just the two sets, each held by the instance that
    // stayed.
    EXPECT_EQ(LiveProgramSets(), setsBefore_ + 2);

    // Deleting and asking about GL objects both act on the current context, so it has to be the
    // one that owns these programs.
    ASSERT_TRUE(testgl::MakeEnvironmentCurrent());
    ASSERT_EQ(ffhost::Deinstantiate(here), FF_SUCCESS);
    for (GLuint id : hereIds) EXPECT_FALSE(testgl::gl().IsProgram(id)) << id;

    ASSERT_TRUE(other.MakeCurrent());
    // The other context's programs must have survived the release of the last instance here, and
    // the frame below shows that they still draw.
    for (GLuint id : thereIds) EXPECT_TRUE(testgl::gl().IsProgram(id)) << id;
    EXPECT_EQ(otherScene.Frame(there), FF_SUCCESS);
    ASSERT_EQ(ffhost::Deinstantiate(there), FF_SUCCESS);
    for (GLuint id : thereIds) EXPECT_FALSE(testgl::gl().IsProgram(id)) << id;
    // Released while its own context is still current, before Destroy takes that away. The error
    // check sits in between because GL errors are kept per context.
    otherScene.Release();
    EXPECT_EQ(testgl::gl().GetError(), hostgl::NO_ERROR);
    other.Destroy();
}

// Hosts that render on several threads, each with its own context: instances
// come and go on both at once, and each thread only ever sees its own set.
TEST_F(SharedPrograms, ThreadsWithContextsOfTheirOwnCreateAndReleaseAtOnce) {
    constexpr int kThreads = 2;
    constexpr int kCycles = 200;
    // Sized before the threads start, and each thread writes only its own element, so no lock is
    // needed. The main thread reads the strings after the joins and does the asserting.
    std::vector<std::string> failures(kThreads);
    auto work = [&](int t) {
        std::string& failure = failures[t];
        // Created inside the thread because a GL context is current on one thread at a time.
        HostGLContext context;
        if (!context.Create(&failure)) return;
        // Stays alive through the whole loop and so keeps this context's set, and the ids compared
        // below, from going away between visitors.
        FFInstanceID keeper = ffhost::Instantiate(kW, kH);
        if (!keeper) {
            failure = "no instance";
            return;
        }
        const std::vector<GLuint> ids = ProgramIds(keeper);
        // An empty string means that all is well so far; the first failure ends the loop.
        for (int cycle = 0; cycle < kCycles && failure.empty(); ++cycle) {
            FFInstanceID visitor = ffhost::Instantiate(kW, kH);
            if (!visitor) failure = "no visitor in cycle " + std::to_string(cycle);
            else if (ProgramIds(visitor) != ids) failure = "another context's programs";
            // Runs after a mismatch too, so a failed cycle still removes its visitor.
            if (visitor) ffhost::Deinstantiate(visitor);
        }
        // The last instance has to go while its context still exists and is current.
        ffhost::Deinstantiate(keeper);
        context.Destroy();
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
    // Waits for the threads to end before their results are read.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
}

// ---------------------------------------------------------------------------
// No frame waits for a build. Only calls made inside frame calls count.

class BuildCallSpy {
public:
    BuildCallSpy() {
        // Set before the table is changed, because the static forwards find the spy through this
        // pointer. It also means that only one spy can be alive at a time.
        active_ = this;
        compile_ = fx::gl::glCompileShader;
        link_ = fx::gl::glLinkProgram;
        attach_ = fx::gl::glAttachShader;
        shaderiv_ = fx::gl::glGetShaderiv;
        programiv_ = fx::gl::glGetProgramiv;
        fx::gl::glCompileShader = &Compile;
        fx::gl::glLinkProgram = &Link;
        fx::gl::glAttachShader = &Attach;
        fx::gl::glGetShaderiv = &ShaderIv;
        fx::gl::glGetProgramiv = &ProgramIv;
    }
    ~BuildCallSpy() {
        // The driver's functions go back first and active_ is cleared last, so no forward is left
        // in the table to run without a spy.
        fx::gl::glCompileShader = compile_;
        fx::gl::glLinkProgram = link_;
        fx::gl::glAttachShader = attach_;
        fx::gl::glGetShaderiv = shaderiv_;
        fx::gl::glGetProgramiv = programiv_;
        active_ = nullptr;
    }
    BuildCallSpy(const BuildCallSpy&) = delete;
    BuildCallSpy& operator=(const BuildCallSpy&) = delete;

    int compiles = 0, links = 0, polls = 0;
    // Status queries that would have made the frame wait for the driver.
    std::vector<std::string> waits;

private:
    // Static, and with the GL calling convention, because the table holds plain function pointers
    // of that type.
    static void FX_GLAPI Compile(GLuint shader) {
        ++active_->compiles;
        active_->compile_(shader);
    }
    static void FX_GLAPI Link(GLuint program) {
        ++active_->links;
        active_->link_(program);
    }
    static void FX_GLAPI Attach(GLuint program, GLuint shader) {
        // Completion is reported per program but compile status is asked per shader, so the link
        // between the two is noted when they are attached.
        active_->programOf_[shader] = program;
        active_->attach_(program, shader);
    }
    static void FX_GLAPI ShaderIv(GLuint shader, GLenum name, GLint* value) {
        BuildCallSpy& spy = *active_;
        // Asking for the compile status makes the driver finish the compile, so it counts as a
        // wait unless the shader's program has already reported completion. A shader that was not
        // attached maps to program 0 and counts as a wait as well.
        if (name == GL_COMPILE_STATUS && !spy.complete_.count(spy.programOf_[shader]))
            spy.waits.push_back("compile status of shader " + std::to_string(shader));
        spy.shaderiv_(shader, name, value);
    }
    static void FX_GLAPI ProgramIv(GLuint program, GLenum name, GLint* value) {
        BuildCallSpy& spy = *active_;
        // The same rule for the link: its status may be read without waiting only after a
        // completion query has come back true.
        if (name == GL_LINK_STATUS && !spy.complete_.count(program))
            spy.waits.push_back("link status of program " + std::to_string(program));
        spy.programiv_(program, name, value);
        // The completion query returns at once, so it is counted as a poll and not as a wait. Its
        // answer is read after the driver has written it, and a true answer clears later status
        // queries on that program.
        if (name == GL_COMPLETION_STATUS_KHR) {
            ++spy.polls;
            if (*value) spy.complete_.insert(program);
        }
    }

    static inline BuildCallSpy* active_ = nullptr;
    // Taking the types from the table entries keeps the calling convention the same in the saved
    // pointers.
    decltype(fx::gl::glCompileShader) compile_;
    decltype(fx::gl::glLinkProgram) link_;
    decltype(fx::gl::glAttachShader) attach_;
    decltype(fx::gl::glGetShaderiv) shaderiv_;
    decltype(fx::gl::glGetProgramiv) programiv_;
    std::map<GLuint, GLuint> programOf_;
    std::set<GLuint> complete_;
};

// Control changes that select other light and composite builds, each held for
// a few frames, then everything back on.
const Settings kChanges[] = {
    {{"Caustics", 0.0f}}, {{"Drips", 0.0f}}, {{"Glow", 0.0f}}, {{"Strand Opacity", 0.0f}},
    {{"Wrap Shine", 0.0f}}, {{"Mix", 0.0f}},
    {{"Caustics", 0.3f}, {"Drips", 0.35f}, {"Glow", 0.12f}, {"Strand Opacity", 0.92f},
     {"Wrap Shine", 0.1f}, {"Mix", 1.0f}},
};

// With and without parallel builds; rendering offline (a fixed frame step)
// and live, where the leaner builds are made by the warm-up frames.
class FramesNeverWait : public SharedPrograms,
                        public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

// A live instance's warm-up, a program a frame on this tiny picture.
constexpr int kSettleFrames = 3000;

TEST_P(FramesNeverWait, ForABuildThroughEveryControlChange) {
    const auto [parallel, live] = GetParam();
    // A live run passes null instead of a step. The offline run uses a step of one sixtieth.
    testgl::FixedFrameStep step(live ? nullptr : "0.016666668");
    FFInstanceID instance = Instantiate();
    ASSERT_NE(instance, nullptr);
    // Switched before the first frame, so the warm-up and all frames below run in the chosen mode.
    AsSilkrun(instance).UseParallelBuilds(parallel);
    // Noted before any frame is drawn. A different id later on means that the light pass has moved
    // to a leaner build.
    const GLuint fullLight = AsSilkrun(instance).program(Pass::kLight).id();
    bool leanUsed = false;
    {
        // Installed after Instantiate, so programs built while creating the instance are not
        // counted; from here on the work under test is done by frames.
        BuildCallSpy spy;
        // Skipped offline. Live, it draws until the instance has settled, and the frame limit
        // makes one that does not settle fail the next check instead of looping on.
        for (int frame = 0; live && !AsSilkrun(instance).settled() && frame < kSettleFrames; ++frame)
            ASSERT_EQ(scene_.Frame(instance), FF_SUCCESS);
        // Checks both ways: a live instance must have settled within the limit, and an offline one
        // must not count as settled.
        ASSERT_EQ(AsSilkrun(instance).settled(), live);
        for (const Settings& change : kChanges) {
            // The settings add up: by the third row Caustics, Drips and Glow are all at 0, and the
            // last row raises all six controls again.
            for (const auto& [name, value] : change)
                ASSERT_EQ(ffhost::SetParam(instance,
                                           static_cast<FFUInt32>(ffhost::ParamIndex(name)), value),
                          FF_SUCCESS);
            // Seven rows of four frames give 28 frames in which a build could be started, polled
            // and taken into use.
            for (int frame = 0; frame < 4; ++frame) {
                ASSERT_EQ(scene_.Frame(instance), FF_SUCCESS);
                // One frame with another light program is enough, so the results are gathered with
                // or.
                leanUsed |= AsSilkrun(instance).program(Pass::kLight).id() != fullLight;
            }
        }
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(spy.waits.empty()) << spy.waits.front();
        if (parallel) {
            // The leaner builds were started during frames, polled, and drawn with once complete.
            EXPECT_GT(spy.compiles, 0);
            EXPECT_GT(spy.polls, 0);
        } else {
            // Without parallel builds a compile would hold up the frame that made it, so none may
            // be started here.
            EXPECT_EQ(spy.compiles, 0);
            EXPECT_EQ(spy.links, 0);
        }
    }
    // A leaner light program must turn up with parallel builds; without them the full one is
    // expected to draw every frame.
    EXPECT_EQ(leanUsed, parallel);
    ASSERT_EQ(ffhost::Deinstantiate(instance), FF_SUCCESS);
}

// Two flags give four runs. The first is parallel and the second live, so true and false is named
// WithParallelBuildsOffline.
INSTANTIATE_TEST_SUITE_P(Driver, FramesNeverWait,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "WithParallelBuilds"
                                                                        : "WithoutParallelBuilds") +
                                    (std::get<1>(info.param) ? "Live" : "Offline");
                         });

}  // namespace
