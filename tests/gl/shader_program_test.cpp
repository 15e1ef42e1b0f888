// Building programs from text on the driver: the failure messages, what is
// left behind, the uniform cache and the setters, and every program the
// effect carries.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "effect/glsl_pieces.h"
#include "gl/gl_api.h"
#include "gl/shader_program.h"
#include "shaders/comb.glsl.h"
#include "shaders/composite.glsl.h"
#include "shaders/flow.glsl.h"
#include "shaders/fullscreen_vertex.glsl.h"
#include "shaders/light.glsl.h"
#include "shaders/sim.glsl.h"
#include "shaders/strand.glsl.h"
#include "support/gl_test_environment.h"
#include "support/gpu_image.h"

namespace {

using testgl::gl;

// A constant colour with no inputs and no uniforms, so the vertex stage has nothing to match;
// tests use it where only the outcome of a build matters.
const char* const kSolidFragment = R"(#version 410 core
out vec4 fragColor;
void main() { fragColor = vec4(0.25, 0.5, 0.75, 1.0); }
)";

// Assigning a vec3 to a vec4 output is a type error, so this stage fails at its own compile and
// the link is not reached.
const char* const kBrokenFragment = R"(#version 410 core
out vec4 fragColor;
void main() { fragColor = vec3(1.0); }
)";

// The undeclared name makes the vertex stage fail to compile, whatever fragment text is paired
// with it.
const char* const kBrokenVertex = R"(#version 410 core
void main() { gl_Position = undeclaredThing; }
)";

// Compiles on its own, but reads the fullscreen stage's vUV with another type.
// (Reading a varying that no stage writes is not enough: llvmpipe links it.)
const char* const kUnmatchedVaryingFragment = R"(#version 410 core
in vec3 vUV;
out vec4 fragColor;
void main() { fragColor = vec4(vUV, 1.0); }
)";

// One uniform of each setter's type, all used so the compiler keeps them.
const char* const kUniformFragment = R"(#version 410 core
uniform int uI;
uniform float uF;
uniform vec2 uV2;
uniform vec3 uV3;
uniform vec4 uV4;
out vec4 fragColor;
void main() { fragColor = vec4(float(uI) + uF, uV2, 0.0) + vec4(uV3, 0.0) + uV4; }
)";

// The compile log the driver gives a stage on its own.
std::string CompileLog(GLenum type, const char* text) {
    // Takes the same steps by hand, include expansion and then fx::CompileShader, so the result
    // can be compared with ShaderProgram::log() character for character. The text is expected to
    // be broken: fx::CompileShader must return 0 and fill the log.
    std::string log;
    const std::string expanded = fx::ExpandIncludes(text);
    const GLuint shader = fx::CompileShader(type, expanded.c_str(), log);
    EXPECT_EQ(shader, 0u) << "expected a compile failure";
    // The expectation above is not fatal, so a shader that compiles after all still reaches this
    // line and is deleted. Otherwise it would show up in the caller's second Snapshot as something
    // the build had left.
    if (shader) glDeleteShader(shader);
    return log;
}

// Names of the live shader and program objects, to see what a build leaves.
struct LiveObjects {
    // GL draws shader and program names from one number space, so a single scan over the names can
    // fill both sets.
    std::set<GLuint> shaders;
    std::set<GLuint> programs;
};

// Names grow over a long run, so the scan reaches past a freshly made one.
LiveObjects Snapshot() {
    // The probe is made only to learn how high names have climbed. It is deleted at once so that
    // it does not appear in the snapshot itself.
    const GLuint probe = glCreateShader(GL_VERTEX_SHADER);
    glDeleteShader(probe);
    LiveObjects live;
    // Zero is not an object name, so the scan starts at 1. With a probe of 40 it covers 1 to 551;
    // the margin of 512 catches live names somewhat above the probe. An object beyond that margin
    // would go unseen.
    for (GLuint name = 1; name < probe + 512; ++name) {
        // A shader that was deleted but is still attached to a live program still counts as a
        // shader here, so a stage that was not detached is noticed too.
        if (gl().IsShader(name)) live.shaders.insert(name);
        if (gl().IsProgram(name)) live.programs.insert(name);
    }
    return live;
}

// Counts the plug-in's uniform calls by swapping its table entries for
// counting forwards; the table is restored when the spy goes away.
class UniformCallSpy {
public:
    UniformCallSpy() {
        // Taken before any entry is replaced, so saved_ holds the driver's functions and the
        // destructor can put them back.
        saved_ = Entries{glGetUniformLocation, glUniform1i, glUniform1f,
                         glUniform2f, glUniform3f, glUniform4f};
        // The forwards are lambdas without captures, since the table holds plain function
        // pointers, and so they reach the driver through this static copy. Only one spy may be
        // alive at a time: a second would copy the first one's forwards into real_, and they would
        // then call themselves.
        real_ = saved_;
        // The counters are static and outlive a spy, so each new one has to start them from zero.
        lookups_ = 0;
        sets_ = 0;
        fx::gl::glGetUniformLocation = [](GLuint p, const GLchar* n) {
            ++lookups_;
            return real_.location(p, n);
        };
        // The five setter forwards share one counter, so sets() tells how many uniform writes
        // reached GL but not of which type.
        fx::gl::glUniform1i = [](GLint l, GLint a) { ++sets_; real_.u1i(l, a); };
        fx::gl::glUniform1f = [](GLint l, GLfloat a) { ++sets_; real_.u1f(l, a); };
        fx::gl::glUniform2f = [](GLint l, GLfloat a, GLfloat b) { ++sets_; real_.u2f(l, a, b); };
        fx::gl::glUniform3f = [](GLint l, GLfloat a, GLfloat b, GLfloat c) {
            ++sets_;
            real_.u3f(l, a, b, c);
        };
        fx::gl::glUniform4f = [](GLint l, GLfloat a, GLfloat b, GLfloat c, GLfloat d) {
            ++sets_;
            real_.u4f(l, a, b, c, d);
        };
    }
    // Restores from the instance's own copy. Leaving the scope is enough, even when a fatal
    // assertion returns early from the test.
    ~UniformCallSpy() {
        fx::gl::glGetUniformLocation = saved_.location;
        fx::gl::glUniform1i = saved_.u1i;
        fx::gl::glUniform1f = saved_.u1f;
        fx::gl::glUniform2f = saved_.u2f;
        fx::gl::glUniform3f = saved_.u3f;
        fx::gl::glUniform4f = saved_.u4f;
    }
    // A copy would have a destructor of its own and would restore the table while the first spy
    // was still counting.
    UniformCallSpy(const UniformCallSpy&) = delete;
    UniformCallSpy& operator=(const UniformCallSpy&) = delete;

    int lookups() const { return lookups_; }
    int sets() const { return sets_; }

private:
    struct Entries {
        fx::gl::glGetUniformLocation_fn location;
        fx::gl::glUniform1i_fn u1i;
        fx::gl::glUniform1f_fn u1f;
        fx::gl::glUniform2f_fn u2f;
        fx::gl::glUniform3f_fn u3f;
        fx::gl::glUniform4f_fn u4f;
    };
    Entries saved_{};
    static inline Entries real_{};
    static inline int lookups_ = 0;
    static inline int sets_ = 0;
};

// One call per setter, with the uniform names of kUniformFragment. The components within each
// vector differ, so a setter that swaps or repeats them is caught when the values are read back.
// It also works on an empty program, where the calls should do nothing.
void SetEveryKind(fx::ShaderProgram& program) {
    program.SetInt("uI", 3);
    program.SetFloat("uF", 0.5f);
    program.SetVec2("uV2", 1.0f, 2.0f);
    program.SetVec3("uV3", 3.0f, 4.0f, 5.0f);
    program.SetVec4("uV4", 6.0f, 7.0f, 8.0f, 9.0f);
}

class ShaderProgramTest : public testgl::GLTest {
protected:
    // The release comes before the error check, so a GL error raised while deleting also fails the
    // test. Program 0 is selected because GL keeps a deleted program alive for as long as it is
    // current.
    void TearDown() override {
        program_.Release();
        gl().UseProgram(0);
        EXPECT_EQ(gl().GetError(), hostgl::NO_ERROR);
    }

    GLint CurrentProgram() {
        // Starts at -1 so that a query that wrote nothing cannot pass for 0, which means that no
        // program is selected.
        GLint current = -1;
        gl().GetIntegerv(hostgl::CURRENT_PROGRAM, &current);
        return current;
    }

    fx::ShaderProgram program_;
};

// ---- failures ----

struct FailureCase {
    // The label becomes the last part of the test's name, so it must be unique in the list and
    // hold only letters, digits or underscores.
    const char* label;
    const char* vertex;  // null: the fullscreen stage
    const char* fragment;
    // What is passed to Build, against what the message should show: a null name is expected to
    // print as a question mark.
    const char* name;
    const char* printedName;
    bool linkStage;  // the failure is the link, not a compile
    // Read only when linkStage is false, which is why the link cases can put 0 here.
    GLenum failingStage;
};

class ShaderProgramFailure : public ShaderProgramTest,
                             public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ShaderProgramFailure, PrintsOneMessageAndLeavesNothingBehind) {
    const FailureCase& c = GetParam();
    // program_ is still empty here, so after a failed build the two snapshots should be identical.
    // The CompileLog call further down also falls between them and has to clean up after itself.
    const LiveObjects before = Snapshot();

    ::testing::internal::CaptureStderr();
    // Build takes the fragment text first and the vertex text last. Stderr is captured around this
    // call alone and later compared as a whole, so a second message or a stray line fails the
    // test.
    const bool built = program_.Build(c.fragment, c.name, c.vertex);
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(built);
    EXPECT_EQ(program_.id(), 0u);
    // Fatal, because the comparisons below would say little if the log were empty.
    ASSERT_FALSE(program_.log().empty());
    if (c.linkStage) {
        EXPECT_EQ(printed, "[QimFX] link " + std::string(c.printedName) + " failed:\n" +
                               program_.log() + "\n");
        // The wording of a link log belongs to the driver, so only the name of the mismatched
        // varying is looked for.
        EXPECT_NE(program_.log().find("vUV"), std::string::npos) << program_.log();
    } else {
        // Only the failing stage's log: a broken vertex stage stops the build
        // before the fragment stage is compiled.
        const char* text = c.failingStage == GL_VERTEX_SHADER ? c.vertex : c.fragment;
        // When both stages are broken, this equality shows that the log holds the vertex errors
        // alone, with nothing from the fragment stage added.
        EXPECT_EQ(program_.log(), CompileLog(c.failingStage, text));
        EXPECT_EQ(printed, "[QimFX] shader " + std::string(c.printedName) + " failed:\n" +
                               program_.log() + "\n");
    }

    const LiveObjects after = Snapshot();
    EXPECT_EQ(after.shaders, before.shaders) << "a shader object was left behind";
    EXPECT_EQ(after.programs, before.programs) << "a program object was left behind";
}

// The first vertex case breaks both stages to show where the build stops; the second has a good
// fragment stage, so the failure can come only from the vertex text. The link cases use stages
// that compile and clash over the type of vUV.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderProgramFailure,
    ::testing::Values(
        FailureCase{"BrokenFragment", nullptr, kBrokenFragment, "silkrun_test", "silkrun_test",
                    false, GL_FRAGMENT_SHADER},
        FailureCase{"NullNamePrintsQuestionMark", nullptr, kBrokenFragment, nullptr, "?", false,
                    GL_FRAGMENT_SHADER},
        FailureCase{"BrokenVertexStopsBeforeTheFragment", kBrokenVertex, kBrokenFragment, "v",
                    "v", false, GL_VERTEX_SHADER},
        FailureCase{"BrokenVertexWithAGoodFragment", kBrokenVertex, kSolidFragment, "v", "v",
                    false, GL_VERTEX_SHADER},
        FailureCase{"UnmatchedVaryingFailsTheLink", nullptr, kUnmatchedVaryingFragment,
                    "silkrun_link", "silkrun_link", true, 0},
        FailureCase{"LinkFailureWithNullName", nullptr, kUnmatchedVaryingFragment, nullptr, "?",
                    true, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ShaderProgramTest, FailedBuildSelectsNoProgramAndEverySetterIsSilent) {
    fx::ShaderProgram other;
    ASSERT_TRUE(other.Build(kSolidFragment, "other"));
    // A good build comes first so that the failed one has something to clear: a program id and
    // uniforms that really existed.
    ASSERT_TRUE(program_.Build(kUniformFragment, "first"));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(program_.Build(kBrokenFragment, "broken"));
    ::testing::internal::GetCapturedStderr();

    // Makes a real program current first. Reading 0 afterwards then proves that Use on an empty
    // program selects program 0, and does not merely leave the selection as it was.
    other.Use();
    program_.Use();
    EXPECT_EQ(CurrentProgram(), 0);

    {
        // Installed after the builds, so the counts cover only the setters and the location
        // queries in this block.
        UniformCallSpy spy;
        // Two rounds, so a lookup made on the first use of a name or on a repeated use would be
        // counted either way.
        for (int frame = 0; frame < 2; ++frame) SetEveryKind(program_);
        EXPECT_EQ(program_.UniformLocation("uF"), -1) << "the old program's cache must be gone";
        EXPECT_EQ(program_.UniformLocation("uNothing"), -1);
        EXPECT_EQ(spy.lookups(), 0) << "an empty program asks GL nothing";
        EXPECT_EQ(spy.sets(), 0);
    }
    EXPECT_EQ(gl().GetError(), hostgl::NO_ERROR);
    // TearDown releases only program_, so this local program has to be released by hand.
    other.Release();
}

TEST_F(ShaderProgramTest, LogIsEmptiedByTheNextBuildAndKeptByRelease) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(program_.Build(kBrokenFragment, "broken"));
    ::testing::internal::GetCapturedStderr();
    // Keeps a copy of the text, so the comparison after Release is against what the log said
    // before it.
    const std::string log = program_.log();
    program_.Release();
    EXPECT_EQ(program_.log(), log);

    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(program_.Build(kSolidFragment, "solid"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a good build prints nothing";
    EXPECT_EQ(program_.log(), "");
}

// ---- a good build ----

TEST_F(ShaderProgramTest, GoodBuildLeavesOneProgramAndNoShaderObjects) {
    const LiveObjects before = Snapshot();
    ASSERT_TRUE(program_.Build(kSolidFragment, "solid"));
    ASSERT_NE(program_.id(), 0u);

    const LiveObjects after = Snapshot();
    // Equal sets mean that the stages were both detached and deleted: a shader flagged for
    // deletion but still attached would remain in the second set.
    EXPECT_EQ(after.shaders, before.shaders);
    // The earlier programs plus the new one. Comparing whole sets catches a leaked extra program
    // as well as a missing one.
    std::set<GLuint> expected = before.programs;
    expected.insert(program_.id());
    EXPECT_EQ(after.programs, expected);

    // Copied first because id() returns 0 once the program is released, and the old name is needed
    // to ask GL whether the object is gone.
    const GLuint id = program_.id();
    program_.Release();
    EXPECT_FALSE(gl().IsProgram(id));
    EXPECT_EQ(program_.id(), 0u);
    program_.Release();  // safe on an empty program
}

TEST_F(ShaderProgramTest, RebuildReleasesTheOldProgram) {
    const LiveObjects before = Snapshot();
    ASSERT_TRUE(program_.Build(kSolidFragment, "solid"));
    ASSERT_TRUE(program_.Build(kUniformFragment, "uniforms"));

    // Only the second id is added, so a first program still alive would make the sets differ.
    // Asking about the old id alone could mislead, since a driver may hand a freed name out again.
    std::set<GLuint> expected = before.programs;
    expected.insert(program_.id());
    EXPECT_EQ(Snapshot().programs, expected);
}

TEST_F(ShaderProgramTest, NullVertexTextSelectsTheFullscreenStage) {
    // Only the fullscreen stage writes vUV; a clean link proves it was used.
    ASSERT_TRUE(program_.Build(R"(#version 410 core
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = vec4(vUV, 0.0, 1.0); }
)",
                               "uv", nullptr));
    const testgl::FloatImage image = testgl::RenderFullscreen(program_, 4, 2);
    // Samples lie at pixel centres: column 0 of 4 gives (0 + 0.5) / 4 = 0.125, and row 1 of 2
    // gives (1 + 0.5) / 2 = 0.75.
    EXPECT_NEAR(image.at(0, 0)[0], 0.125f, 1e-5f);
    EXPECT_NEAR(image.at(3, 1)[1], 0.75f, 1e-5f);
}

TEST_F(ShaderProgramTest, FragColorIsBoundToColourZero) {
    // Declared second and without a location, fragColor would not land on
    // colour 0 by itself on every driver.
    ASSERT_TRUE(program_.Build(R"(#version 410 core
out vec4 other;
out vec4 fragColor;
void main() { other = vec4(1.0, 0.0, 0.0, 1.0); fragColor = vec4(0.0, 1.0, 0.0, 1.0); }
)",
                               "outputs"));
    const testgl::FloatImage image = testgl::RenderFullscreen(program_, 2, 2);
    // Green is what fragColor writes. Had the other output landed on colour 0, the pixel would be
    // red.
    EXPECT_EQ(image.at(1, 1), (testgl::Vec4{0.0f, 1.0f, 0.0f, 1.0f}));
}

TEST_F(ShaderProgramTest, VertexTextIsExpandedToo) {
    // The include line is an ordinary comment to GLSL, so without expansion hash11 would be
    // undeclared and the vertex stage would not compile. A successful build is therefore the whole
    // check. Vertex ids 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3), one triangle
    // covering the screen.
    ASSERT_TRUE(program_.Build(R"(#version 410 core
in float vH;
out vec4 fragColor;
void main() { fragColor = vec4(vH); }
)",
                               "expanded", R"(#version 410 core
//#include common
out float vH;
void main() {
    vH = hash11(0.0);
    gl_Position = vec4(vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0, 0.0, 1.0);
}
)"));
}

// ---- uniforms ----

TEST_F(ShaderProgramTest, EverySetterReachesItsUniform) {
    ASSERT_TRUE(program_.Build(kUniformFragment, "uniforms"));
    // The setters end in glUniform calls, which write to whichever program is current, so Use has
    // to come before them.
    program_.Use();
    SetEveryKind(program_);

    GLint i = 0;
    gl().GetUniformiv(program_.id(), program_.UniformLocation("uI"), &i);
    EXPECT_EQ(i, 3);
    // Components that a uniform lacks are listed as 0, to match the zeroed buffer in the loop
    // below.
    const std::pair<const char*, testgl::Vec4> floats[] = {
        {"uF", {0.5f, 0, 0, 0}},
        {"uV2", {1.0f, 2.0f, 0, 0}},
        {"uV3", {3.0f, 4.0f, 5.0f, 0}},
        {"uV4", {6.0f, 7.0f, 8.0f, 9.0f}},
    };
    for (const auto& [name, expected] : floats) {
        // GL writes only as many floats as the uniform has: for uV2 it fills two, and the
        // comparison sees 1, 2, 0, 0.
        testgl::Vec4 value{0, 0, 0, 0};
        gl().GetUniformfv(program_.id(), program_.UniformLocation(name), value.data());
        EXPECT_EQ(value, expected) << name;
    }
}

TEST_F(ShaderProgramTest, LocationsAreAskedOncePerNameAndMissesAreRemembered) {
    ASSERT_TRUE(program_.Build(kUniformFragment, "uniforms"));
    program_.Use();
    UniformCallSpy spy;

    // Three frames of four setter calls make twelve calls but only four distinct names.
    for (int frame = 0; frame < 3; ++frame) {
        program_.SetFloat("uF", 1.0f);
        program_.SetFloat("uAbsent", 1.0f);
        program_.SetVec3("uabsent", 1.0f, 2.0f, 3.0f);
        program_.SetFloat("uf", 1.0f);  // names are case-sensitive
    }
    EXPECT_EQ(program_.UniformLocation("uAbsent"), -1);
    EXPECT_EQ(program_.UniformLocation("uf"), -1);
    EXPECT_GE(program_.UniformLocation("uF"), 0);
    // One lookup each for uF, uAbsent, uabsent and uf. The location queries just above add none
    // because both hits and misses are already cached.
    EXPECT_EQ(spy.lookups(), 4);
    EXPECT_EQ(spy.sets(), 3) << "only the present uniform is set";
}

TEST_F(ShaderProgramTest, CacheStartsEmptyAfterEveryBuild) {
    const char* const withGain = R"(#version 410 core
uniform float uGain;
out vec4 fragColor;
void main() { fragColor = vec4(uGain); }
)";
    ASSERT_TRUE(program_.Build(kSolidFragment, "solid"));
    // Plants a miss for uGain in the cache; if it survived the next build, the uniform would look
    // absent there.
    EXPECT_EQ(program_.UniformLocation("uGain"), -1);

    // A rebuild over a good program forgets the cached miss...
    ASSERT_TRUE(program_.Build(withGain, "gain"));
    EXPECT_GE(program_.UniformLocation("uGain"), 0);

    // ...and so does a good build after a failed one.
    ::testing::internal::CaptureStderr();
    ASSERT_FALSE(program_.Build(kBrokenFragment, "broken"));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(program_.UniformLocation("uGain"), -1);
    ASSERT_TRUE(program_.Build(withGain, "gain"));
    EXPECT_GE(program_.UniformLocation("uGain"), 0);
}

// ---- the effect's programs ----

struct EffectProgram {
    // Serves both as the name passed to Build and as the suffix of the test's name.
    const char* name;
    const char* fragment;
    const char* vertex;  // null: the fullscreen stage
};

class EffectProgramBuild : public ShaderProgramTest,
                           public ::testing::WithParamInterface<EffectProgram> {};

std::string ShaderLog(GLuint shader) {
    // GL's length includes the closing null. Returning through c_str() cuts the text there: a log
    // of two letters reports 3 and comes back as two letters, and a length of 1 comes back empty.
    // Without the cut, a lone null would not compare equal to an empty string.
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
    return log.c_str();
}

std::string ProgramLog(GLuint program) {
    // Trims the closing null in the same way as ShaderLog, this time for the link's log.
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, log.data());
    return log.c_str();
}

// Warnings count: a driver that warns here may refuse on a host's machine.
TEST_P(EffectProgramBuild, CompilesAndLinksWithEmptyLogs) {
    const EffectProgram& p = GetParam();
    // The stages are compiled by hand first so that each log can be read even when the compile
    // succeeds. They are expanded with the same pieces that Build is given below.
    const std::string stages[2] = {
        fx::ExpandIncludes(p.vertex ? p.vertex : fx::kFullscreenVertexGLSL, SilkrunPieces()),
        fx::ExpandIncludes(p.fragment, SilkrunPieces())};
    const GLenum types[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};

    const GLuint program = glCreateProgram();
    GLuint shaders[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        shaders[s] = glCreateShader(types[s]);
        // glShaderSource wants the address of an array of pointers, hence the named variable. The
        // null length argument means that the text ends at its null character.
        const char* text = stages[s].c_str();
        glShaderSource(shaders[s], 1, &text, nullptr);
        glCompileShader(shaders[s]);
        GLint ok = 0;
        glGetShaderiv(shaders[s], GL_COMPILE_STATUS, &ok);
        // These checks are not fatal, so a stage that fails still lets the other one report and
        // the objects below be deleted.
        EXPECT_TRUE(ok) << (s ? "fragment" : "vertex");
        EXPECT_EQ(ShaderLog(shaders[s]), "") << (s ? "fragment" : "vertex");
        glAttachShader(program, shaders[s]);
    }
    // An output binding takes effect at the next link, so this has to come before glLinkProgram.
    glBindFragDataLocation(program, 0, "fragColor");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_TRUE(linked);
    EXPECT_EQ(ProgramLog(program), "");
    // The shaders are still attached, so this only flags them; deleting the program next lets them
    // go.
    for (GLuint shader : shaders) glDeleteShader(shader);
    glDeleteProgram(program);

    ::testing::internal::CaptureStderr();
    // The same program again through Build, which must succeed without printing a message or
    // leaving a log.
    EXPECT_TRUE(program_.Build(p.fragment, p.name, p.vertex, SilkrunPieces()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(program_.log(), "");
}

// Only the strand pass brings a vertex stage of its own; the other five use the fullscreen one.
INSTANTIATE_TEST_SUITE_P(
    Passes, EffectProgramBuild,
    ::testing::Values(
        EffectProgram{"silkrun_sim", silkrun::kSimFragmentGLSL, nullptr},
        EffectProgram{"silkrun_strand", silkrun::kStrandFragmentGLSL, silkrun::kStrandVertexGLSL},
        EffectProgram{"silkrun_comp", silkrun::kCompositeFragmentGLSL, nullptr},
        EffectProgram{"silkrun_flow", silkrun::kFlowFragmentGLSL, nullptr},
        EffectProgram{"silkrun_comb", silkrun::kCombFragmentGLSL, nullptr},
        EffectProgram{"silkrun_light", silkrun::kLightFragmentGLSL, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
