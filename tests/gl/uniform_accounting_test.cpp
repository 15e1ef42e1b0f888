// Every uniform accounted for: whatever build of a pass's program a frame
// draws with, the frame sets each uniform the driver reports active in it,
// and sets no name the program's full build lacks. A misspelled uniform would
// otherwise be skipped in silence and draw with 0; a forgotten one would
// draw with whatever an earlier instance left in the shared program.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "effect/silkrun.h"
#include "host/core/gl_context.h"
#include "support/ffgl_host.h"
#include "support/gl_test_environment.h"
#include "support/gpu_image.h"

namespace {

constexpr int kW = 48;
constexpr int kH = 27;

Silkrun& AsSilkrun(FFInstanceID instance) {
    return *static_cast<Silkrun*>(static_cast<CFFGLPlugin*>(instance));
}

using GetActiveUniform = void (*)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, char*);

// The active uniforms of a linked program, as the driver reports them; an
// array's name without its "[0]".
std::set<std::string> ActiveUniforms(GLuint program) {
    static const auto get =
        reinterpret_cast<GetActiveUniform>(HostGLContext::GetProc("glGetActiveUniform"));
    GLint count = 0;
    testgl::gl().GetProgramiv(program, 0x8B86 /* GL_ACTIVE_UNIFORMS */, &count);
    std::set<std::string> names;
    for (GLint i = 0; i < count; ++i) {
        char name[128] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        get(program, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        std::string n(name, static_cast<std::size_t>(length));
        if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) n.resize(n.size() - 3);
        names.insert(n);
    }
    return names;
}

struct Look {
    const char* label;
    std::vector<std::pair<const char*, float>> settings;
};

// Looks that between them make the frames pick every build a pass has:
// each optional stage of the light and composite off alone and together.
const Look kLooks[] = {
    {"defaults", {}},
    {"no caustics", {{"Caustics", 0.0f}}},
    {"no wrap glints", {{"Wrap Shine", 0.0f}}},
    {"no light stages", {{"Caustics", 0.0f}, {"Wrap Shine", 0.0f}}},
    {"no drips", {{"Drips", 0.0f}}},
    {"no glow", {{"Glow", 0.0f}}},
    {"no strands", {{"Strands", 0.0f}}},
    {"no strands, no drips", {{"Strands", 0.0f}, {"Drips", 0.0f}}},
    {"no glow, no drips", {{"Glow", 0.0f}, {"Drips", 0.0f}}},
    {"input only", {{"Mix", 0.0f}}},
};

class UniformAccounting : public testgl::GLTest {};

TEST_F(UniformAccounting, EveryBuildOfEveryPassGetsExactlyItsActiveUniforms) {
    // One instance for every look: the programs are shared, and a build keeps
    // the names its frames asked for until it is deleted.
    FFInstanceID instance = ffhost::Instantiate(kW, kH);
    ASSERT_NE(instance, nullptr);
    Silkrun& effect = AsSilkrun(instance);
    fx::RenderTarget output;
    ASSERT_TRUE(output.Create(kW, kH, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));
    std::vector<float> pixels(static_cast<std::size_t>(kW) * kH * 4, 0.6f);
    const GLuint input = testgl::MakeFloatTexture(kW, kH, pixels, GL_LINEAR);

    for (const Look& look : kLooks) {
        const FFUInt32 count = ffhost::Call(FF_GETNUMPARAMETERS, 0).UIntValue;
        for (FFUInt32 i = 0; i < count; ++i)
            ffhost::SetParam(instance, i, ffhost::AsFloat(ffhost::Call(FF_GETPARAMETERDEFAULT, i)));
        for (const auto& [name, value] : look.settings)
            ASSERT_EQ(ffhost::SetParam(instance, static_cast<FFUInt32>(ffhost::ParamIndex(name)),
                                       value),
                      FF_SUCCESS)
                << name;
        // Leaner builds land in the background; a few frames let them.
        for (int frame = 0; frame < 12; ++frame)
            ASSERT_EQ(ffhost::Frame(instance, input, kW, kH, output.fbo), FF_SUCCESS) << look.label;
    }

    int leanBuildsSeen = 0;
    for (const PassRow& row : kPassTable) {
        const StageVariants* builds = effect.programs(row.pass);
        ASSERT_NE(builds, nullptr);
        const fx::ShaderProgram& full = builds->build(static_cast<unsigned>(builds->stages() - 1));
        const std::set<std::string> fullActive = ActiveUniforms(full.id());
        for (int stages = 0; stages < builds->stages(); ++stages) {
            const fx::ShaderProgram& program = builds->build(static_cast<unsigned>(stages));
            if (!program.id()) continue;  // no frame picked this build
            if (&program != &full) ++leanBuildsSeen;
            const std::string which = std::string(row.name) + " stages " + std::to_string(stages);
            ASSERT_FALSE(program.uniformsAsked().empty()) << which << " drew with nothing set";
            const std::set<std::string> active = ActiveUniforms(program.id());
            for (const std::string& name : active)
                EXPECT_TRUE(program.uniformsAsked().count(name))
                    << which << ": the frame never sets " << name;
            for (const auto& [name, location] : program.uniformsAsked()) {
                // A leaner build may drop what only a left-out stage reads.
                EXPECT_TRUE(fullActive.count(name))
                    << which << ": the frame sets " << name << ", which the program lacks";
                EXPECT_EQ(location >= 0, active.count(name) == 1) << which << ": " << name;
            }
        }
    }
    // The looks above must have reached leaner builds, or half of this checked nothing.
    EXPECT_GT(leanBuildsSeen, 0);

    output.Release();
    testgl::gl().DeleteTextures(1, &input);
    EXPECT_EQ(ffhost::Deinstantiate(instance), FF_SUCCESS);
}

}  // namespace
