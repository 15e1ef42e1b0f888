/*
 * Checks which GL objects a Silkrun effect owns at each stage of its life: after creation, after
 * drawing, after a failed build, after release and after a second InitGL. The tests note object
 * names while the effect still holds them, run the step that should free them, then ask the driver
 * whether those names still exist. The failure tests put a GLSpy between the effect and fx::gl, so
 * that one shader breaks and the names created on the way are recorded. Checks go through the
 * separate testgl::gl() table, which the spy leaves alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effect/glsl_pieces.h"
#include "effect/noise_texture.h"
#include "effect/program_table.h"
#include "effect/silkrun.h"
#include "gl/shader_program.h"
#include "shaders/comb.glsl.h"
#include "shaders/composite.glsl.h"
#include "shaders/flow.glsl.h"
#include "shaders/light.glsl.h"
#include "shaders/sim.glsl.h"
#include "shaders/strand.glsl.h"
#include "support/ffgl_host.h"
#include "support/gl_test_environment.h"
#include "support/gpu_image.h"

namespace {

// The viewport, the input picture and the output target share this size.
constexpr int kW = 64;
constexpr int kH = 36;

// The handle is read as a CFFGLPlugin pointer first, so the second cast goes from base to derived
// and applies whatever offset lies between them.
Silkrun* AsSilkrun(FFInstanceID instance) {
    return static_cast<Silkrun*>(static_cast<CFFGLPlugin*>(instance));
}

// Watches the plug-in's GL entry points for the objects it creates and the
// shader texts it compiles, and can swap one text for one that does not
// compile. The plug-in itself is unchanged: only its entry-point table is.
class GLSpy {
public:
    // Pass the text as the driver would receive it, includes already expanded, because the match
    // is exact. An empty string breaks nothing and leaves a spy that just records. One spy may
    // live at a time: a second would save the first one's hooks as the real functions, and its
    // destructor would clear active_ while those hooks are back in the table.
    explicit GLSpy(std::string textToBreak = {}) : textToBreak_(std::move(textToBreak)) {
        active_ = this;
        realShaderSource_ = fx::gl::glShaderSource;
        realCreateShader_ = fx::gl::glCreateShader;
        realCreateProgram_ = fx::gl::glCreateProgram;
        realGenVertexArrays_ = fx::gl::glGenVertexArrays;
        realGenFramebuffers_ = fx::gl::glGenFramebuffers;
        // The hooks go in after active_ and the real pointers are set, since each hook uses both.
        fx::gl::glShaderSource = &ShaderSource;
        fx::gl::glCreateShader = &CreateShader;
        fx::gl::glCreateProgram = &CreateProgram;
        fx::gl::glGenVertexArrays = &GenVertexArrays;
        fx::gl::glGenFramebuffers = &GenFramebuffers;
    }
    ~GLSpy() {
        fx::gl::glShaderSource = realShaderSource_;
        fx::gl::glCreateShader = realCreateShader_;
        fx::gl::glCreateProgram = realCreateProgram_;
        fx::gl::glGenVertexArrays = realGenVertexArrays_;
        fx::gl::glGenFramebuffers = realGenFramebuffers_;
        active_ = nullptr;
    }
    GLSpy(const GLSpy&) = delete;
    GLSpy& operator=(const GLSpy&) = delete;

    // Takes a raw shader text and expands it before the search, because sources holds expanded
    // texts. A text that was swapped for the broken one still counts as compiled.
    bool Compiled(const char* text) const {
        const std::string expanded = fx::ExpandIncludes(text, SilkrunPieces());
        return std::find(sources.begin(), sources.end(), expanded) != sources.end();
    }

    // Texts as the plug-in passed them, in call order, recorded before any swap.
    std::vector<std::string> sources;
    // Names stay listed after the objects are deleted, which lets a test ask about them later.
    std::vector<GLuint> shaders, programs, vertexArrays, framebuffers;

private:
    static void FX_GLAPI ShaderSource(GLuint shader, GLsizei count, const GLchar* const* text,
                                      const GLint* lengths) {
        GLSpy& spy = *active_;
        // Calls with one string are recorded, and that string is read up to its terminating zero.
        // Anything else is forwarded without a record.
        if (count == 1 && text && text[0]) {
            spy.sources.emplace_back(text[0]);
            if (!spy.textToBreak_.empty() && spy.sources.back() == spy.textToBreak_) {
                // The call to an undeclared function makes compilation fail, so the effect meets a
                // genuine compile error and the driver's own log. The null lengths argument tells
                // GL that the string is zero-terminated.
                const char* broken = "#version 410 core\nvoid main() { not_a_function(); }\n";
                spy.realShaderSource_(shader, 1, &broken, nullptr);
                return;
            }
        }
        spy.realShaderSource_(shader, count, text, lengths);
    }
    static GLuint FX_GLAPI CreateShader(GLenum type) {
        const GLuint name = active_->realCreateShader_(type);
        active_->shaders.push_back(name);
        return name;
    }
    static GLuint FX_GLAPI CreateProgram() {
        const GLuint name = active_->realCreateProgram_();
        active_->programs.push_back(name);
        return name;
    }
    // The real call comes first because it fills names. With n = 2, names[0] and names[1] are then
    // appended.
    static void FX_GLAPI GenVertexArrays(GLsizei n, GLuint* names) {
        active_->realGenVertexArrays_(n, names);
        active_->vertexArrays.insert(active_->vertexArrays.end(), names, names + n);
    }
    static void FX_GLAPI GenFramebuffers(GLsizei n, GLuint* names) {
        active_->realGenFramebuffers_(n, names);
        active_->framebuffers.insert(active_->framebuffers.end(), names, names + n);
    }

    // GL entry points are plain function pointers with no user data, so the static hooks find
    // their spy here.
    static inline GLSpy* active_ = nullptr;
    std::string textToBreak_;
    fx::gl::glShaderSource_fn realShaderSource_;
    fx::gl::glCreateShader_fn realCreateShader_;
    fx::gl::glCreateProgram_fn realCreateProgram_;
    fx::gl::glGenVertexArrays_fn realGenVertexArrays_;
    fx::gl::glGenFramebuffers_fn realGenFramebuffers_;
};

// Returns one byte per texel, row 0 first. The texture must be kNoiseSize on each side, since
// GetTexImage writes the whole level into a buffer of exactly that many bytes.
std::vector<unsigned char> ReadNoise(GLuint texture) {
    std::vector<unsigned char> bytes(kNoiseSize * kNoiseSize, 0);
    auto& g = testgl::gl();
    g.BindTexture(hostgl::TEXTURE_2D, texture);
    // Alignment 1 keeps GL from padding row ends. The value 4 set afterwards is GL's initial one,
    // so later readbacks see the default.
    g.PixelStorei(hostgl::PACK_ALIGNMENT, 1);
    g.GetTexImage(hostgl::TEXTURE_2D, 0, hostgl::RED, hostgl::UNSIGNED_BYTE, bytes.data());
    g.PixelStorei(hostgl::PACK_ALIGNMENT, 4);
    g.BindTexture(hostgl::TEXTURE_2D, 0);
    return bytes;
}

// A query that GL rejects leaves the result at 0 and raises an error flag for the test's GetError
// check to find.
GLint TextureParameter(GLuint texture, GLenum name) {
    GLint value = 0;
    auto& g = testgl::gl();
    g.BindTexture(hostgl::TEXTURE_2D, texture);
    g.GetTexParameteriv(hostgl::TEXTURE_2D, name, &value);
    g.BindTexture(hostgl::TEXTURE_2D, 0);
    return value;
}

GLint TextureLevelParameter(GLuint texture, GLenum name) {
    GLint value = 0;
    auto& g = testgl::gl();
    g.BindTexture(hostgl::TEXTURE_2D, texture);
    g.GetTexLevelParameteriv(hostgl::TEXTURE_2D, 0, name, &value);
    g.BindTexture(hostgl::TEXTURE_2D, 0);
    return value;
}

// A small picture with an opaque block, and an output to render it into.
class EffectResources : public testgl::GLTest {
protected:
    void SetUp() override {
        testgl::GLTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before any GL call.
        if (HasFatalFailure()) return;
        std::vector<float> pixels(kW * kH * 4, 0.0f);
        for (int y = 8; y < 28; ++y)
            for (int x = 20; x < 44; ++x) {
                // Four floats per pixel, rows one after another: x = 20, y = 8 starts at (8 * 64 +
                // 20) * 4 = 2128. The block covers 24 by 20 pixels and the rest stays transparent
                // black.
                float* p = &pixels[(y * kW + x) * 4];
                p[0] = 0.7f; p[1] = 0.5f; p[2] = 0.4f; p[3] = 1.0f;
            }
        input_ = testgl::MakeFloatTexture(kW, kH, pixels, GL_LINEAR);
        ASSERT_TRUE(output_.Create(kW, kH, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
    }
    void TearDown() override {
        output_.Release();
        // GoogleTest runs TearDown even when SetUp failed, so input_ may still be 0 here.
        if (input_) testgl::gl().DeleteTextures(1, &input_);
    }
    FFUInt32 Frame(FFInstanceID instance) {
        return ffhost::Frame(instance, input_, kW, kH, output_.fbo);
    }

    GLuint input_ = 0;
    fx::RenderTarget output_;
};

TEST_F(EffectResources, InstanceBuildsSixLinkedProgramsAndTheNoiseTexture) {
    FFInstanceID instance = ffhost::Instantiate(kW, kH);
    ASSERT_NE(instance, nullptr);
    const Silkrun& effect = *AsSilkrun(instance);
    auto& g = testgl::gl();

    for (const PassRow& row : kPassTable) {
        const GLuint id = effect.program(row.pass).id();
        // Fatal, because asking for the link status of program 0 would itself raise a GL error.
        ASSERT_NE(id, 0u) << "program " << row.name;
        GLint linked = 0;
        g.GetProgramiv(id, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, 1) << "program " << row.name;
    }

    const GLuint noise = effect.noiseTexture().id;
    ASSERT_NE(noise, 0u);
    EXPECT_EQ(TextureLevelParameter(noise, hostgl::TEXTURE_WIDTH), 256);
    EXPECT_EQ(TextureLevelParameter(noise, hostgl::TEXTURE_HEIGHT), 256);
    EXPECT_EQ(TextureLevelParameter(noise, hostgl::TEXTURE_INTERNAL_FORMAT),
              static_cast<GLint>(GL_R8));
    EXPECT_EQ(TextureParameter(noise, hostgl::TEXTURE_MIN_FILTER), static_cast<GLint>(GL_LINEAR));
    EXPECT_EQ(TextureParameter(noise, hostgl::TEXTURE_MAG_FILTER), static_cast<GLint>(GL_LINEAR));
    EXPECT_EQ(TextureParameter(noise, hostgl::TEXTURE_WRAP_S), static_cast<GLint>(GL_REPEAT));
    EXPECT_EQ(TextureParameter(noise, hostgl::TEXTURE_WRAP_T), static_cast<GLint>(GL_REPEAT));
    // Row 0 of the upload is the first row of bytes: a flipped or misaligned
    // upload would differ from the second row on.
    EXPECT_TRUE(ReadNoise(noise) == MakeNoiseBytes());

    // Targets are made by the frames, not at creation.
    for (const PassRow& row : kPassTable)
        EXPECT_FALSE(effect.target(row.pass).usable()) << "target of " << row.name;
    // GL holds an error flag until it is read, so this one check covers the calls made since the
    // flag was last read.
    EXPECT_EQ(g.GetError(), hostgl::NO_ERROR);
    EXPECT_EQ(ffhost::Deinstantiate(instance), FF_SUCCESS);
}

// Names are copied into locals because effect refers to the instance and must not be read once
// Deinstantiate has run.
TEST_F(EffectResources, DeinstantiateDeletesEveryObjectTheInstanceMade) {
    FFInstanceID instance = ffhost::Instantiate(kW, kH);
    ASSERT_NE(instance, nullptr);
    const Silkrun& effect = *AsSilkrun(instance);
    // Defaults comb the picture, so every target gets built.
    ASSERT_EQ(Frame(instance), FF_SUCCESS);
    ASSERT_EQ(Frame(instance), FF_SUCCESS);

    std::vector<GLuint> programs, textures, framebuffers;
    for (const PassRow& row : kPassTable)
        programs.push_back(effect.program(row.pass).id());
    textures.push_back(effect.noiseTexture().id);
    for (const PassRow& row : kPassTable) {
        if (!row.target) continue;  // the composite draws into the host's framebuffer
        framebuffers.push_back(effect.target(row.pass).fbo);
        textures.push_back(effect.target(row.pass).color.id);
    }
    const GLuint vertexArray = effect.drawContext().vao;

    auto& g = testgl::gl();
    // These checks give the later ones meaning: an Is query is also false for 0 and for a name
    // that was never turned into an object, so a wrong name would otherwise pass as deleted.
    for (GLuint p : programs) ASSERT_TRUE(g.IsProgram(p)) << p;
    for (GLuint t : textures) ASSERT_TRUE(g.IsTexture(t)) << t;
    for (GLuint f : framebuffers) ASSERT_TRUE(g.IsFramebuffer(f)) << f;
    ASSERT_TRUE(g.IsVertexArray(vertexArray));

    EXPECT_EQ(ffhost::Deinstantiate(instance), FF_SUCCESS);
    // A program that is still current is just marked for deletion and IsProgram stays true, so
    // this also requires that the effect no longer has it in use.
    for (GLuint p : programs) EXPECT_FALSE(g.IsProgram(p)) << "program " << p;
    for (GLuint t : textures) EXPECT_FALSE(g.IsTexture(t)) << "texture " << t;
    for (GLuint f : framebuffers) EXPECT_FALSE(g.IsFramebuffer(f)) << "framebuffer " << f;
    EXPECT_FALSE(g.IsVertexArray(vertexArray));
    EXPECT_EQ(g.GetError(), hostgl::NO_ERROR);
}

// Breaks the strand fragment shader, which comes after the sim program in the build order, so
// there is already something to clean up when the build fails.
TEST_F(EffectResources, FailingProgramFailsInstantiationAndLeaksNothing) {
    const std::string strandFragment = fx::ExpandIncludes(silkrun::kStrandFragmentGLSL, SilkrunPieces());
    FFInstanceID instance = nullptr;
    std::string errors;
    {
        // The inner scope ends the spy's life, which puts the real entry points back before the
        // second Instantiate.
        GLSpy spy(strandFragment);
        ::testing::internal::CaptureStderr();
        instance = ffhost::Instantiate(kW, kH);
        errors = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(instance, nullptr);
        EXPECT_NE(errors.find("[QimFX] shader silkrun_strand failed:\n"), std::string::npos)
            << errors;
        // The build stops at the first failure.
        EXPECT_TRUE(spy.Compiled(silkrun::kSimFragmentGLSL));
        for (const char* later : {silkrun::kCompositeFragmentGLSL, silkrun::kFlowFragmentGLSL,
                                  silkrun::kCombFragmentGLSL, silkrun::kLightFragmentGLSL})
            EXPECT_FALSE(spy.Compiled(later));

        auto& g = testgl::gl();
        // Without these two checks the loops below could pass on empty lists.
        ASSERT_FALSE(spy.programs.empty());
        ASSERT_FALSE(spy.vertexArrays.empty());
        for (GLuint p : spy.programs) EXPECT_FALSE(g.IsProgram(p)) << "program " << p;
        // A deleted shader lives on while attached to a program, so this holds once it has been
        // detached or its program is gone.
        for (GLuint s : spy.shaders) EXPECT_FALSE(g.IsShader(s)) << "shader " << s;
        for (GLuint v : spy.vertexArrays) EXPECT_FALSE(g.IsVertexArray(v)) << "vertex array " << v;
        // Targets are built by frames and none was drawn, so no framebuffer should have been
        // requested.
        EXPECT_TRUE(spy.framebuffers.empty());
    }
    // The null check above is not fatal, so an instance that was created after all is still
    // released.
    if (instance) ffhost::Deinstantiate(instance);
    EXPECT_EQ(testgl::gl().GetError(), hostgl::NO_ERROR);

    // With the table restored the same effect builds again.
    instance = ffhost::Instantiate(kW, kH);
    EXPECT_NE(instance, nullptr);
    if (instance) ffhost::Deinstantiate(instance);
}

// Uses a Silkrun without the host, so the test decides when resources are created and released.
TEST_F(EffectResources, ReleaseIsSafeOnAPartlyBuiltEffectAndWhenRepeated) {
    Silkrun effect;
    // Compared as a before and after value, so the check holds whatever number of sets was live at
    // the start.
    const int setsBefore = LiveProgramSets();
    {
        GLSpy spy(fx::ExpandIncludes(silkrun::kStrandFragmentGLSL, SilkrunPieces()));
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(effect.CreateGLResources());
        ::testing::internal::GetCapturedStderr();
        // What the failed build made is gone at once, the sim program included,
        // and no half-built set stays behind for the next instance.
        ASSERT_FALSE(spy.programs.empty());
        for (GLuint p : spy.programs) EXPECT_FALSE(testgl::gl().IsProgram(p)) << "program " << p;
    }
    EXPECT_EQ(LiveProgramSets(), setsBefore);
    // The driver's objects are gone; this checks that the effect also dropped its own names, so a
    // later release has no stale name to delete.
    for (const PassRow& row : kPassTable)
        EXPECT_EQ(effect.program(row.pass).id(), 0u) << "program " << row.name;
    EXPECT_EQ(effect.noiseTexture().id, 0u);

    effect.ReleaseGLResources();
    effect.ReleaseGLResources();
    EXPECT_EQ(testgl::gl().GetError(), hostgl::NO_ERROR);

    // A full build released twice.
    ASSERT_TRUE(effect.CreateGLResources());
    // Saved first, because the release sets the effect's own id to 0.
    const GLuint noise = effect.noiseTexture().id;
    effect.ReleaseGLResources();
    effect.ReleaseGLResources();
    EXPECT_FALSE(testgl::gl().IsTexture(noise));
    EXPECT_EQ(effect.noiseTexture().id, 0u);
    for (const PassRow& row : kPassTable)
        EXPECT_EQ(effect.program(row.pass).id(), 0u) << "program " << row.name;
    EXPECT_EQ(testgl::gl().GetError(), hostgl::NO_ERROR);
}

TEST_F(EffectResources, GLReinitialisationRebuildsEverythingAndKeepsTheClocks) {
    FFInstanceID instance = ffhost::Instantiate(kW, kH);
    ASSERT_NE(instance, nullptr);
    Silkrun& effect = *AsSilkrun(instance);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Frame(instance), FF_SUCCESS);
    // A copy, so later frames cannot change it.
    const EffectClocks before = effect.clocks();
    // The clocks must have moved first; at 0 a reset during reinitialisation would look the same
    // as a kept value.
    ASSERT_GT(before.flow, 0.0f);
    ASSERT_GT(before.caustic, 0.0f);
    ASSERT_GT(before.morph, 0.0f);

    // Called on the live instance: its GL objects go, while the C++ object and its clocks remain.
    ASSERT_EQ(effect.DeInitGL(), FF_SUCCESS);
    for (const PassRow& row : kPassTable)
        EXPECT_FALSE(effect.target(row.pass).usable()) << "target of " << row.name;
    EXPECT_EQ(effect.noiseTexture().id, 0u);

    const FFGLViewportStruct viewport{0, 0, kW, kH};
    ASSERT_EQ(effect.InitGL(&viewport), FF_SUCCESS);
    const EffectClocks after = effect.clocks();
    // Exact float comparison works here because no frame runs between the two readings.
    EXPECT_EQ(after.flow, before.flow);
    EXPECT_EQ(after.life, before.life);
    EXPECT_EQ(after.drip, before.drip);
    EXPECT_EQ(after.caustic, before.caustic);
    EXPECT_EQ(after.morph, before.morph);
    EXPECT_EQ(after.kickEnvelope, before.kickEnvelope);
    for (const PassRow& row : kPassTable)
        EXPECT_NE(effect.program(row.pass).id(), 0u) << "program " << row.name;
    EXPECT_TRUE(ReadNoise(effect.noiseTexture().id) == MakeNoiseBytes());

    // The animation continues from where it was.
    ASSERT_EQ(Frame(instance), FF_SUCCESS);
    // Compared with the values from before DeInitGL, so a clock that restarted and advanced by one
    // frame would have to outrun three frames to pass.
    EXPECT_GT(effect.clocks().flow, before.flow);
    EXPECT_GT(effect.clocks().caustic, before.caustic);
    EXPECT_GT(effect.clocks().morph, before.morph);
    EXPECT_TRUE(testgl::AllFinite(testgl::ReadTarget(output_)));
    EXPECT_EQ(testgl::gl().GetError(), hostgl::NO_ERROR);
    EXPECT_EQ(ffhost::Deinstantiate(instance), FF_SUCCESS);
}

}  // namespace
