// Every GLSL text the plug-in carries, with the libraries pasted in, checked by
// the Khronos reference compiler: drivers differ in what they let through, and
// the hosts' drivers are not the one the GL tests run on.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effect/glsl_pieces.h"
#include "effect/passes/composite_pass.h"
#include "effect/passes/light_pass.h"
#include "effect/stage_variants.h"
#include "gl/glsl_es.h"
#include "gl/shader_program.h"
#include "shaders/comb.glsl.h"
#include "shaders/composite.glsl.h"
#include "shaders/flow.glsl.h"
#include "shaders/fullscreen_vertex.glsl.h"
#include "shaders/light.glsl.h"
#include "shaders/sim.glsl.h"
#include "shaders/strand.glsl.h"

namespace {

namespace fs = std::filesystem;

// An exitCode of -1 means that no normal exit was seen: the pipe did not open or the process ended
// on a signal. It can't be mistaken for the 0 of a success.
struct RunResult {
    int exitCode = -1;
    std::string output;
};

RunResult RunCommand(const std::string& command) {
    RunResult result;
    // popen hands the text to a shell, which is why callers put paths in single quotes. The
    // redirect folds the error stream into the pipe, so messages from either stream reach the test
    // output.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 512> chunk{};
    std::size_t got = 0;
    // Append by length, since fread does not terminate the chunk. The pipe is drained to its end
    // before closing, so a long report can neither block the compiler nor be cut off.
    while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        result.output.append(chunk.data(), got);
    // pclose waits for the child and returns a wait status, not the exit code, so the macros have
    // to unpack it. A command the shell can't find gives 127, so without glslangValidator the
    // tests that expect 0 fail.
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// What macOS's own GLSL compiler holds a text to beyond the reference compiler,
// or "" when the text keeps to it. OpenGL 4.1 core is macOS's ceiling and its
// compiler takes nothing but the exact directive as the first line (no later
// version, no compatibility profile, not even a comment before it); its core
// profile offers no GLSL extension a shader here could lean on, so any
// #extension is one a Mac would refuse or silently lack.
std::string MacOSRuleFaults(const std::string& text) {
    std::string faults;
    if (text.compare(0, 18, "#version 410 core\n") != 0)
        faults += "the first line is not exactly #version 410 core; ";
    if (text.find("#version", 1) != std::string::npos) faults += "a second #version; ";
    if (text.find("#extension") != std::string::npos) faults += "an #extension; ";
    return faults;
}

// A scratch folder of stage files, removed with the fixture.
class ReferenceCompiler : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the trailing X characters, so this must be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/silkrun_glslXXXXXX";
        // A fatal failure in SetUp makes the framework skip the test body, so no stage is written
        // without a folder.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // With an error_code, remove_all reports trouble instead of throwing, so a failed cleanup
        // doesn't turn into a test failure.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // The extension tells the compiler the stage; es: the text the web page's
    // driver is handed instead.
    std::string WriteStage(const std::string& name, const char* text, bool vertex,
                           bool es = false) {
        const fs::path path = dir_ / (name + (es ? "_es" : "") + (vertex ? ".vert" : ".frag"));
        const std::string desktop = fx::ExpandIncludes(text, SilkrunPieces());
        std::ofstream(path) << (es ? fx::GlslForEs300(desktop) : desktop);
        return path.string();
    }

    // Both stages as GLSL ES 3.00, linked: what WebGL2 builds.
    RunResult LinkAsEs(const std::string& name, const char* vertex, const char* fragment) {
        const std::string v = WriteStage(name + "_v", vertex, true, true);
        const std::string f = WriteStage(name + "_f", fragment, false, true);
        return RunCommand("glslangValidator -l '" + v + "' '" + f + "'");
    }

    fs::path dir_;
};

// Holds bare pointers, so the texts must live for the whole test run, as the shader constants and
// literals used here do.
struct StageText {
    const char* name;
    const char* text;
    bool vertex;
};

class ReferenceCompilerStage : public ReferenceCompiler,
                               public ::testing::WithParamInterface<StageText> {};

// No version is passed on the command line; the compiler takes it from the version line in the
// text.
TEST_P(ReferenceCompilerStage, CompilesAsGLSL410) {
    const StageText& stage = GetParam();
    const std::string file = WriteStage(stage.name, stage.text, stage.vertex);
    const RunResult run = RunCommand("glslangValidator '" + file + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // A warning alone leaves the exit code at 0, so the output has to be searched as well.
    EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output;
}

TEST_P(ReferenceCompilerStage, KeepsToMacOSGLSL410) {
    const StageText& stage = GetParam();
    EXPECT_EQ(MacOSRuleFaults(fx::ExpandIncludes(stage.text, SilkrunPieces())), "");
}

// The name serves twice, as the file name and as the test's suffix, so it must be unique within
// the list and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryText, ReferenceCompilerStage,
    ::testing::Values(StageText{"fullscreen_vertex", fx::kFullscreenVertexGLSL, true},
                      StageText{"sim", silkrun::kSimFragmentGLSL, false},
                      StageText{"strand_vertex", silkrun::kStrandVertexGLSL, true},
                      StageText{"strand", silkrun::kStrandFragmentGLSL, false},
                      StageText{"flow", silkrun::kFlowFragmentGLSL, false},
                      StageText{"comb", silkrun::kCombFragmentGLSL, false},
                      StageText{"light", silkrun::kLightFragmentGLSL, false},
                      StageText{"comp", silkrun::kCompositeFragmentGLSL, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Linking catches what a single stage cannot: varyings that do not match
// between the stages in name, type or interpolation.
struct ProgramTexts {
    const char* name;
    const char* vertex;
    const char* fragment;
};

class ReferenceCompilerProgram : public ReferenceCompiler,
                                 public ::testing::WithParamInterface<ProgramTexts> {};

TEST_P(ReferenceCompilerProgram, LinksItsStages) {
    const ProgramTexts& program = GetParam();
    const std::string vertex = WriteStage(std::string(program.name) + "_v", program.vertex, true);
    const std::string fragment =
        WriteStage(std::string(program.name) + "_f", program.fragment, false);
    // The -l switch links the listed files as one program; without it each stage would only be
    // checked by itself.
    const RunResult run = RunCommand("glslangValidator -l '" + vertex + "' '" + fragment + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output;
}

// The web page hands WebGL2 the same programs in GLSL ES 3.00, which has no
// implicit conversions and wants its precisions said.
TEST_P(ReferenceCompilerProgram, LinksAsGLSLES300) {
    const ProgramTexts& program = GetParam();
    const RunResult run = LinkAsEs(program.name, program.vertex, program.fragment);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output;
}

// Five programs share the fullscreen vertex stage, so a change to its outputs has to suit five
// fragment texts. Only strand brings its own.
INSTANTIATE_TEST_SUITE_P(
    EveryProgram, ReferenceCompilerProgram,
    ::testing::Values(
        ProgramTexts{"strand", silkrun::kStrandVertexGLSL, silkrun::kStrandFragmentGLSL},
        ProgramTexts{"sim", fx::kFullscreenVertexGLSL, silkrun::kSimFragmentGLSL},
        ProgramTexts{"flow", fx::kFullscreenVertexGLSL, silkrun::kFlowFragmentGLSL},
        ProgramTexts{"comb", fx::kFullscreenVertexGLSL, silkrun::kCombFragmentGLSL},
        ProgramTexts{"light", fx::kFullscreenVertexGLSL, silkrun::kLightFragmentGLSL},
        ProgramTexts{"comp", fx::kFullscreenVertexGLSL, silkrun::kCompositeFragmentGLSL}),
    [](const auto& info) { return std::string(info.param.name); });

// The leaner builds of the light and composite programs: every set of stages
// must still compile and link, whichever switches are defined as 0.
struct VariantTexts {
    const char* name;
    const char* fragment;
    const char* const* switches;
    // The number of entries in switches. It also sets the number of variants, since each switch
    // doubles them.
    int count;
};

class ReferenceCompilerVariants : public ReferenceCompiler,
                                  public ::testing::WithParamInterface<VariantTexts> {};

TEST_P(ReferenceCompilerVariants, EveryStageSetLinks) {
    const VariantTexts& p = GetParam();
    const StageVariants variants(p.fragment, p.name, p.switches, p.count);
    const std::string vertex = WriteStage("vertex", fx::kFullscreenVertexGLSL, true);
    for (unsigned stages = 0; stages < (1u << p.count); ++stages) {
        SCOPED_TRACE("stage set " + std::to_string(stages));
        const std::string text = variants.Text(stages);
        const std::string fragment =
            WriteStage(std::string(p.name) + "_" + std::to_string(stages), text.c_str(), false);
        const RunResult run = RunCommand("glslangValidator -l '" + vertex + "' '" + fragment + "'");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output;
        EXPECT_EQ(MacOSRuleFaults(fx::ExpandIncludes(text.c_str(), SilkrunPieces())), "");
    }
}

TEST_P(ReferenceCompilerVariants, EveryStageSetLinksAsGLSLES300) {
    const VariantTexts& p = GetParam();
    const StageVariants variants(p.fragment, p.name, p.switches, p.count);
    for (unsigned stages = 0; stages < (1u << p.count); ++stages) {
        SCOPED_TRACE("stage set " + std::to_string(stages));
        const std::string text = variants.Text(stages);
        const RunResult run = LinkAsEs(std::string(p.name) + "_" + std::to_string(stages),
                                       fx::kFullscreenVertexGLSL, text.c_str());
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    StageSets, ReferenceCompilerVariants,
    ::testing::Values(VariantTexts{"light", silkrun::kLightFragmentGLSL, kLightSwitches,
                                   kLightStageCount},
                      VariantTexts{"comp", silkrun::kCompositeFragmentGLSL, kCompositeSwitches,
                                   kCompositeStageCount}),
    [](const auto& info) { return std::string(info.param.name); });

// The checks above are only worth something if a broken text does fail.
TEST_F(ReferenceCompiler, RejectsABrokenStage) {
    // The fault is one of type: a vec3 is assigned to a vec4 output, which GLSL does not convert.
    const std::string file = WriteStage(
        "broken",
        "#version 410 core\nout vec4 fragColor;\nvoid main() { fragColor = vec3(1.0); }\n", false);
    const RunResult run = RunCommand("glslangValidator '" + file + "'");
    EXPECT_NE(run.exitCode, 0) << run.output;
}

// An ES compile must be strict where the desktop one is lenient, or the ES
// checks above prove nothing.
TEST_F(ReferenceCompiler, RejectsAnImplicitConversionAsES) {
    const RunResult run = LinkAsEs(
        "implicit", "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n",
        "#version 410 core\nout vec4 fragColor;\nvoid main() { float a = 1; fragColor = "
        "vec4(a); }\n");
    EXPECT_NE(run.exitCode, 0) << run.output;
}

// Each of these the reference compiler takes, and a Mac does not.
TEST(MacOSRules, RejectWhatAMacRefuses) {
    const char* const kRefused[] = {
        "#version 330 core\nvoid main() {}\n",
        "#version 410\nvoid main() {}\n",
        "#version 420 core\nvoid main() {}\n",
        "// pass\n#version 410 core\nvoid main() {}\n",
        "#version 410 core\n#extension GL_ARB_shading_language_420pack : require\nvoid main() {}\n",
    };
    for (const char* text : kRefused) EXPECT_NE(MacOSRuleFaults(text), "") << text;
    EXPECT_EQ(MacOSRuleFaults("#version 410 core\nvoid main() {}\n"), "");
}

TEST_F(ReferenceCompiler, RejectsAMismatchedVarying) {
    // Each of these stages is valid alone; only linking sees that vUV leaves as vec2 and arrives
    // as vec3.
    const std::string vertex = WriteStage(
        "mismatch_v", "#version 410 core\nout vec2 vUV;\nvoid main() { vUV = vec2(0.0); }\n", true);
    const std::string fragment = WriteStage(
        "mismatch_f",
        "#version 410 core\nin vec3 vUV;\nout vec4 fragColor;\n"
        "void main() { fragColor = vec4(vUV, 1.0); }\n",
        false);
    const RunResult run = RunCommand("glslangValidator -l '" + vertex + "' '" + fragment + "'");
    EXPECT_NE(run.exitCode, 0) << run.output;
}

}  // namespace
