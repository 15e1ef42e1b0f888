// Textures and render targets on the driver: what they are made with, what
// they leave bound, and when they are remade.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "gl/gl_api.h"
#include "gl/render_target.h"
#include "gl/texture.h"
#include "support/gl_test_environment.h"
#include "support/gpu_image.h"

namespace {

using testgl::gl;
using testgl::Vec4;

constexpr GLenum kRGB9E5 = 0x8C3D;  // a format that can be sampled but not rendered to

// The value starts at -1 because GL leaves the output untouched when a query raises an error, so a
// failed query shows up as a mismatch in the caller's comparison. It holds one integer: state with
// several values, such as the viewport, needs its own array.
GLint Integer(hostgl::Enum name) {
    GLint value = -1;
    gl().GetIntegerv(name, &value);
    return value;
}

// Binds the texture on whichever unit is active and leaves 0 bound there, not what was bound
// before. A test that checks the host's texture binding has to do so before calling this.
GLint TexParameter(GLuint texture, hostgl::Enum name) {
    GLint value = -1;
    gl().BindTexture(hostgl::TEXTURE_2D, texture);
    gl().GetTexParameteriv(hostgl::TEXTURE_2D, name, &value);
    gl().BindTexture(hostgl::TEXTURE_2D, 0);
    return value;
}

// Has the same side effect on the active unit as TexParameter. A level that has no image reports a
// width of 0, which is how the tests find the end of a mip chain.
GLint LevelParameter(GLuint texture, int level, hostgl::Enum name) {
    GLint value = -1;
    gl().BindTexture(hostgl::TEXTURE_2D, texture);
    gl().GetTexLevelParameteriv(hostgl::TEXTURE_2D, level, name, &value);
    gl().BindTexture(hostgl::TEXTURE_2D, 0);
    return value;
}

// Names grow over a long run, so each scan reaches past a freshly made one.
std::set<GLuint> LiveTextures() {
    // The name is generated and deleted at once just to learn how high the driver's names have
    // climbed. The scan then runs from 1 to probe + 511.
    GLuint probe = 0;
    gl().GenTextures(1, &probe);
    gl().DeleteTextures(1, &probe);
    std::set<GLuint> live;
    // glIsTexture is true only for names that have been bound at least once, so a name that was
    // merely generated does not enter the set.
    for (GLuint name = 1; name < probe + 512; ++name)
        if (gl().IsTexture(name)) live.insert(name);
    return live;
}

// Works like LiveTextures, for framebuffer names. Comparing a set taken before a call with one
// taken after it shows both leaked and missing objects.
std::set<GLuint> LiveFramebuffers() {
    GLuint probe = 0;
    gl().GenFramebuffers(1, &probe);
    gl().DeleteFramebuffers(1, &probe);
    std::set<GLuint> live;
    for (GLuint name = 1; name < probe + 512; ++name)
        if (gl().IsFramebuffer(name)) live.insert(name);
    return live;
}

// Compares floats exactly, which works because the tests pass only 0 and 1, values that the 8-bit
// and float formats used here hold without rounding.
bool Filled(const testgl::FloatImage& image, const Vec4& value) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) != value) return false;
    // An image of width 0 never enters the inner loop, so without this check an empty read-back
    // would count as filled.
    return image.width > 0;
}

// Fills whatever framebuffer is given through the host's own calls.
void FillFramebuffer(GLuint fbo, const Vec4& value) {
    // The binding is put back at the end so that a test can fill one framebuffer while another
    // stays bound. The clear colour is not put back and keeps the last value used.
    GLint saved = Integer(hostgl::FRAMEBUFFER_BINDING);
    gl().BindFramebuffer(hostgl::FRAMEBUFFER, fbo);
    gl().ClearColor(value[0], value[1], value[2], value[3]);
    gl().Clear(hostgl::COLOR_BUFFER_BIT);
    gl().BindFramebuffer(hostgl::FRAMEBUFFER, static_cast<GLuint>(saved));
}

// A framebuffer of the host's own making, standing for the host's output.
struct HostFramebuffer {
    // Both names start at 0, which the glDelete calls ignore, so Release does no harm on an object
    // that was not created.
    GLuint texture = 0;
    GLuint fbo = 0;

    // Leaves 0 bound both as the framebuffer and as the active unit's 2D texture. Tests that want
    // this framebuffer to be the host's current one bind it themselves afterwards.
    void Create(int width, int height) {
        gl().GenTextures(1, &texture);
        gl().BindTexture(hostgl::TEXTURE_2D, texture);
        gl().TexImage2D(hostgl::TEXTURE_2D, 0, hostgl::RGBA32F, width, height, 0, hostgl::RGBA,
                        hostgl::FLOAT, nullptr);
        gl().BindTexture(hostgl::TEXTURE_2D, 0);
        gl().GenFramebuffers(1, &fbo);
        gl().BindFramebuffer(hostgl::FRAMEBUFFER, fbo);
        gl().FramebufferTexture2D(hostgl::FRAMEBUFFER, hostgl::COLOR_ATTACHMENT0,
                                  hostgl::TEXTURE_2D, texture, 0);
        gl().BindFramebuffer(hostgl::FRAMEBUFFER, 0);
    }
    // The framebuffer may still be bound here, as it is at the end of the tests below: GL then
    // falls back to framebuffer 0. The two fields keep their old numbers.
    void Release() {
        gl().DeleteFramebuffers(1, &fbo);
        gl().DeleteTextures(1, &texture);
    }
};

// Fixture for the tests that make one texture, one target or both. Cleaning up in TearDown rather
// than in the test bodies matters because a failed ASSERT returns from the body at once, skipping
// whatever follows it.
class GLObjectTest : public testgl::GLTest {
protected:
    // Releases both objects whether or not the test made them or released them already, so it
    // depends on Release being repeatable. The closing error check makes a test fail when the code
    // it ran left a GL error behind unnoticed.
    void TearDown() override {
        texture_.Release();
        target_.Release();
        gl().BindFramebuffer(hostgl::FRAMEBUFFER, 0);
        // Unit 0 has to be made active before the unbind below, since some tests finish with
        // another unit selected and the unbind would then reach that one.
        gl().ActiveTexture(hostgl::TEXTURE0);
        gl().BindTexture(hostgl::TEXTURE_2D, 0);
        gl().PixelStorei(hostgl::UNPACK_ALIGNMENT, 4);
        EXPECT_EQ(gl().GetError(), hostgl::NO_ERROR);
    }

    fx::Texture texture_;
    fx::RenderTarget target_;
};

// ---- textures ----

TEST_F(GLObjectTest, TextureFromPixelsWithMipmapsHasTheFullChain) {
    // 12 × 5 halves to 6 × 2, 3 × 1, 1 × 1: four levels, odd sizes on the way.
    std::vector<std::uint8_t> rgba(12 * 5 * 4);
    // Every texel gets the same colour, so averaging any group of them gives that colour again.
    // The smallest level can then be compared exactly, whatever filter the driver uses to halve
    // the odd sizes.
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 200;
        rgba[i + 1] = 100;
        rgba[i + 2] = 50;
        rgba[i + 3] = 255;
    }
    // The final argument asks for the mip chain. With it, the requested GL_NEAREST applies to
    // magnification alone, and minification becomes GL_LINEAR_MIPMAP_LINEAR, as checked below.
    ASSERT_TRUE(texture_.Create(12, 5, GL_RGBA8, GL_NEAREST, GL_REPEAT, rgba.data(), GL_RGBA,
                                GL_UNSIGNED_BYTE, true));

    const int sizes[][2] = {{12, 5}, {6, 2}, {3, 1}, {1, 1}};
    for (int level = 0; level < 4; ++level) {
        EXPECT_EQ(LevelParameter(texture_.id, level, hostgl::TEXTURE_WIDTH), sizes[level][0]);
        EXPECT_EQ(LevelParameter(texture_.id, level, hostgl::TEXTURE_HEIGHT), sizes[level][1]);
    }
    // Level 4 would follow the 1 × 1 level, so it must have no image.
    EXPECT_EQ(LevelParameter(texture_.id, 4, hostgl::TEXTURE_WIDTH), 0);
    // A maximum level below 3 would keep the sampler from reaching the last level. A larger one is
    // harmless, as GL stops at the 1 × 1 level anyway, hence "at least" rather than "equal".
    EXPECT_GE(TexParameter(texture_.id, hostgl::TEXTURE_MAX_LEVEL), 3);
    EXPECT_EQ(TexParameter(texture_.id, hostgl::TEXTURE_MIN_FILTER),
              static_cast<GLint>(GL_LINEAR_MIPMAP_LINEAR));
    EXPECT_EQ(TexParameter(texture_.id, hostgl::TEXTURE_MAG_FILTER),
              static_cast<GLint>(GL_NEAREST));
    EXPECT_EQ(TexParameter(texture_.id, hostgl::TEXTURE_WRAP_S), static_cast<GLint>(GL_REPEAT));
    EXPECT_EQ(TexParameter(texture_.id, hostgl::TEXTURE_WRAP_T), static_cast<GLint>(GL_REPEAT));

    // The chain was made from the uploaded picture, not before it.
    std::uint8_t last[4] = {};
    // Level 3 is a single RGBA texel, so the four bytes of the array are exactly enough.
    gl().BindTexture(hostgl::TEXTURE_2D, texture_.id);
    gl().GetTexImage(hostgl::TEXTURE_2D, 3, hostgl::RGBA, hostgl::UNSIGNED_BYTE, last);
    gl().BindTexture(hostgl::TEXTURE_2D, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(last, last + 4),
              (std::vector<std::uint8_t>{200, 100, 50, 255}));
}

// One combination for TextureSampling. withPixels chooses between uploading data and passing a
// null pointer, as the sampling settings must come out the same either way.
struct SamplingCase {
    GLenum filter;
    GLenum wrap;
    bool withPixels;
};

class TextureSampling : public GLObjectTest, public ::testing::WithParamInterface<SamplingCase> {};

// GL's default minification filter expects mipmaps, and a texture with one level is incomplete
// under it. Create therefore has to set the minification filter itself, to the same value as the
// magnification filter.
TEST_P(TextureSampling, WithoutMipmapsTheFilterServesBothDirections) {
    const SamplingCase& c = GetParam();
    const std::vector<float> pixels(4 * 4 * 4, 0.5f);
    ASSERT_TRUE(texture_.Create(4, 4, GL_RGBA32F, c.filter, c.wrap,
                                c.withPixels ? pixels.data() : nullptr, GL_RGBA, GL_FLOAT));
    EXPECT_EQ(TexParameter(texture_.id, hostgl::TEXTURE_MIN_FILTER), static_cast<GLint>(c.filter));
    EXPECT_EQ(TexParameter(texture_.id, hostgl::TEXTURE_MAG_FILTER), static_cast<GLint>(c.filter));
    EXPECT_EQ(TexParameter(texture_.id, hostgl::TEXTURE_WRAP_S), static_cast<GLint>(c.wrap));
    EXPECT_EQ(TexParameter(texture_.id, hostgl::TEXTURE_WRAP_T), static_cast<GLint>(c.wrap));
    EXPECT_EQ(LevelParameter(texture_.id, 1, hostgl::TEXTURE_WIDTH), 0) << "no mip chain";
}

// Four of the eight combinations are enough for each filter and each wrap mode to appear once with
// pixels and once without.
INSTANTIATE_TEST_SUITE_P(Cases, TextureSampling,
                         ::testing::Values(SamplingCase{GL_NEAREST, GL_REPEAT, true},
                                           SamplingCase{GL_LINEAR, GL_CLAMP_TO_EDGE, true},
                                           SamplingCase{GL_LINEAR, GL_REPEAT, false},
                                           SamplingCase{GL_NEAREST, GL_CLAMP_TO_EDGE, false}));

// The zeros stand in the places of transfer format and type, which have no meaning without pixels.
// 8 halves to 4, 2 and 1, so level 3 must be one texel wide. The contents are not checked, since
// nothing was uploaded.
TEST_F(GLObjectTest, MipmapsWithoutPixelsAlsoBuildTheChain) {
    ASSERT_TRUE(texture_.Create(8, 8, GL_RGBA8, GL_LINEAR, GL_REPEAT, nullptr, 0, 0, true));
    EXPECT_EQ(LevelParameter(texture_.id, 3, hostgl::TEXTURE_WIDTH), 1);
    EXPECT_EQ(TexParameter(texture_.id, hostgl::TEXTURE_MIN_FILTER),
              static_cast<GLint>(GL_LINEAR_MIPMAP_LINEAR));
}

// The parameter is the internal format to request.
class TextureFormat : public GLObjectTest, public ::testing::WithParamInterface<GLenum> {};

// Made without pixels, every format gets a transfer format the driver accepts.
TEST_P(TextureFormat, EmptyTextureHasTheRequestedFormat) {
    ASSERT_TRUE(texture_.Create(3, 2, GetParam(), GL_NEAREST, GL_CLAMP_TO_EDGE));
    // Asks the driver what it stored, while the checks after it read the record kept in the
    // Texture. The two must agree, because Ensure's callers and the tests rely on the recorded
    // size and format.
    EXPECT_EQ(LevelParameter(texture_.id, 0, hostgl::TEXTURE_INTERNAL_FORMAT),
              static_cast<GLint>(GetParam()));
    EXPECT_EQ(texture_.width, 3);
    EXPECT_EQ(texture_.height, 2);
    EXPECT_EQ(texture_.internalFormat, GetParam());
}

// Covers one, two and four channels, each as 8-bit, half float and full float.
INSTANTIATE_TEST_SUITE_P(Formats, TextureFormat,
                         ::testing::Values(GL_R8, GL_RG8, GL_R16F, GL_R32F, GL_RG16F, GL_RG32F,
                                           GL_RGBA16F, GL_RGBA32F, GL_RGBA8));

TEST_F(GLObjectTest, SingleBytePixelsOfOddWidthUploadAndTheHostAlignmentIsKept) {
    // Rows of 5 bytes are not 4-byte aligned: read with the host's alignment of
    // 8 they would be skewed.
    std::vector<std::uint8_t> pixels(5 * 3);
    // The 15 bytes run from 0 to 17 × 14 = 238 without repeating or overflowing, so a texel read
    // from the wrong offset cannot match by chance.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(17 * i);
    // With this alignment row 1 would be read from byte 8 instead of byte 5, and row 2 from byte
    // 16, already past the 15 bytes supplied. Create has to lower the alignment for its upload.
    gl().PixelStorei(hostgl::UNPACK_ALIGNMENT, 8);

    ASSERT_TRUE(texture_.Create(5, 3, GL_R8, GL_LINEAR, GL_REPEAT, pixels.data(), GL_RED,
                                GL_UNSIGNED_BYTE));
    // The upload needs a different alignment, so finding 8 here shows that the host's value was
    // put back.
    EXPECT_EQ(Integer(hostgl::UNPACK_ALIGNMENT), 8);

    // The read-back gives 8-bit values as floats from 0 to 1. Multiplying by 255 returns them to
    // byte scale, and the small tolerance absorbs float rounding only.
    const testgl::FloatImage image = testgl::ReadTexture(texture_.id, 5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_NEAR(image.at(x, y)[0] * 255.0f, pixels[static_cast<std::size_t>(y * 5 + x)],
                        1e-3f)
                << x << "," << y;
}

// The host's texture sits on unit 0 while unit 2 is active, so this catches a Create that switches
// to unit 0 for its work and forgets either the unit or the binding there.
TEST_F(GLObjectTest, TextureCreationLeavesTheActiveUnitAndUnitZeroAlone) {
    GLuint hostTexture = 0;
    gl().GenTextures(1, &hostTexture);
    gl().ActiveTexture(hostgl::TEXTURE0);
    gl().BindTexture(hostgl::TEXTURE_2D, hostTexture);
    gl().ActiveTexture(hostgl::TEXTURE0 + 2);

    ASSERT_TRUE(texture_.Create(4, 4, GL_RGBA8, GL_LINEAR, GL_REPEAT, nullptr, 0, 0, true));

    // The active unit is checked first, because reading unit 0's binding requires the test to
    // switch units itself.
    EXPECT_EQ(Integer(hostgl::ACTIVE_TEXTURE), static_cast<GLint>(hostgl::TEXTURE0 + 2));
    gl().ActiveTexture(hostgl::TEXTURE0);
    EXPECT_EQ(Integer(hostgl::TEXTURE_BINDING_2D), static_cast<GLint>(hostTexture));
    gl().BindTexture(hostgl::TEXTURE_2D, 0);
    gl().DeleteTextures(1, &hostTexture);
}

TEST_F(GLObjectTest, PendingGLErrorFailsTextureCreationAndIsConsumed) {
    // The error is raised before Create runs and has nothing to do with the texture. Create still
    // reports failure, because GL's error flag does not say which call set it.
    gl().Enable(0xFFFF);  // an invalid capability: GL_INVALID_ENUM waits
    EXPECT_FALSE(texture_.Create(4, 4, GL_RGBA8, GL_LINEAR, GL_REPEAT));
    EXPECT_EQ(gl().GetError(), hostgl::NO_ERROR);
    // The record still holds the texture, for the caller to release.
    EXPECT_NE(texture_.id, 0u);
    EXPECT_TRUE(gl().IsTexture(texture_.id));
    texture_.Release();
    EXPECT_EQ(texture_.id, 0u);
}

// Unlike a Texture, which keeps its object after this failure, a RenderTarget cleans up after
// itself. Zeroed fields alone would not prove that, so the sets of live names are compared as
// well.
TEST_F(GLObjectTest, PendingGLErrorFailsTargetCreationAndLeavesNothing) {
    const std::set<GLuint> textures = LiveTextures();
    const std::set<GLuint> framebuffers = LiveFramebuffers();
    gl().Enable(0xFFFF);
    EXPECT_FALSE(target_.Create(4, 4, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
    EXPECT_EQ(gl().GetError(), hostgl::NO_ERROR);
    EXPECT_EQ(target_.fbo, 0u);
    EXPECT_EQ(target_.color.id, 0u);
    EXPECT_EQ(LiveTextures(), textures);
    EXPECT_EQ(LiveFramebuffers(), framebuffers);
}

struct Size {
    GLint width;
    GLint height;
};

class NonpositiveSize : public GLObjectTest, public ::testing::WithParamInterface<Size> {};

// Calls Create on objects that already hold something. A size that cannot be made must still drop
// the old contents, so that a caller cannot go on using a picture of the former size.
TEST_P(NonpositiveSize, MakesNothingAndDropsWhatWasThere) {
    ASSERT_TRUE(texture_.Create(4, 4, GL_RGBA8, GL_LINEAR, GL_REPEAT));
    ASSERT_TRUE(target_.Create(4, 4, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
    const GLuint oldTexture = texture_.id;
    const GLuint oldFbo = target_.fbo;
    const GLuint oldColor = target_.color.id;
    // Taken while both old textures are alive, so the expected result is this set without those
    // two.
    const std::set<GLuint> textures = LiveTextures();

    EXPECT_FALSE(texture_.Create(GetParam().width, GetParam().height, GL_RGBA8, GL_LINEAR,
                                 GL_REPEAT));
    EXPECT_FALSE(target_.Create(GetParam().width, GetParam().height, GL_RGBA8, GL_LINEAR,
                                GL_CLAMP_TO_EDGE));

    EXPECT_EQ(texture_.id, 0u);
    EXPECT_EQ(texture_.width, 0);
    EXPECT_EQ(texture_.height, 0);
    EXPECT_EQ(texture_.internalFormat, 0u);
    EXPECT_EQ(target_.fbo, 0u);
    EXPECT_EQ(target_.color.id, 0u);
    std::set<GLuint> expected = textures;
    expected.erase(oldTexture);
    expected.erase(oldColor);
    // Equality checks two things at once: the old textures are gone, and none was made in their
    // place. Even a new texture under a recycled name would show, since both names were erased
    // from the expected set.
    EXPECT_EQ(LiveTextures(), expected);
    EXPECT_FALSE(gl().IsFramebuffer(oldFbo));
}

// Zero and negative values are tried in each dimension separately, so a check of only one
// dimension would fail.
INSTANTIATE_TEST_SUITE_P(Sizes, NonpositiveSize,
                         ::testing::Values(Size{0, 4}, Size{4, 0}, Size{-1, 4}, Size{4, -3},
                                           Size{0, 0}));

// The second call meets a record whose id is already 0 and must leave it that way.
TEST_F(GLObjectTest, TextureReleaseIsSafeTwice) {
    ASSERT_TRUE(texture_.Create(2, 2, GL_RGBA8, GL_LINEAR, GL_REPEAT));
    const GLuint id = texture_.id;
    texture_.Release();
    EXPECT_FALSE(gl().IsTexture(id));
    texture_.Release();
    EXPECT_EQ(texture_.id, 0u);
}

// ---- render targets ----

class TargetFormat : public GLObjectTest, public ::testing::WithParamInterface<GLenum> {};

// Sets up host state that differs from GL's defaults: its own framebuffer, unit 3 active, a
// texture on unit 0 and an odd viewport. Leftovers from Create then cannot pass for the host's
// values.
TEST_P(TargetFormat, CreateClearsTheTargetAndLeavesTheHostsBindingsAlone) {
    HostFramebuffer host;
    host.Create(3, 3);
    // Red differs in two channels from the transparent black of a fresh target, so a clear that
    // landed in the host's framebuffer would be visible at the end.
    FillFramebuffer(host.fbo, {1.0f, 0.0f, 0.0f, 1.0f});
    GLuint hostTexture = 0;
    gl().GenTextures(1, &hostTexture);
    gl().ActiveTexture(hostgl::TEXTURE0);
    gl().BindTexture(hostgl::TEXTURE_2D, hostTexture);
    gl().ActiveTexture(hostgl::TEXTURE0 + 3);
    gl().BindFramebuffer(hostgl::FRAMEBUFFER, host.fbo);
    gl().Viewport(1, 2, 3, 4);

    ASSERT_TRUE(target_.Create(7, 5, GetParam(), GL_LINEAR, GL_CLAMP_TO_EDGE));

    EXPECT_NE(target_.fbo, 0u);
    EXPECT_EQ(target_.color.width, 7);
    EXPECT_EQ(target_.color.height, 5);
    EXPECT_EQ(target_.color.internalFormat, GetParam());
    // The bindings are read before the test switches units or reads any picture back, so they
    // still show what Create left.
    EXPECT_EQ(Integer(hostgl::FRAMEBUFFER_BINDING), static_cast<GLint>(host.fbo));
    EXPECT_EQ(Integer(hostgl::ACTIVE_TEXTURE), static_cast<GLint>(hostgl::TEXTURE0 + 3));
    GLint viewport[4] = {};
    gl().GetIntegerv(hostgl::VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 2, 3, 4}));
    gl().ActiveTexture(hostgl::TEXTURE0);
    EXPECT_EQ(Integer(hostgl::TEXTURE_BINDING_2D), static_cast<GLint>(hostTexture));

    EXPECT_TRUE(Filled(testgl::ReadTarget(target_), {0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(Filled(testgl::ReadTexture(host.texture, 3, 3), {1.0f, 0.0f, 0.0f, 1.0f}))
        << "the clear must go to the new target only";

    gl().BindTexture(hostgl::TEXTURE_2D, 0);
    gl().DeleteTextures(1, &hostTexture);
    host.Release();
}

INSTANTIATE_TEST_SUITE_P(EffectFormats, TargetFormat,
                         ::testing::Values(GL_RGBA8, GL_RGBA16F, GL_RGBA32F));

// llvmpipe hands out zeroed storage, so a missing clear would not show in the
// pixels; the clear itself is watched instead, through the plug-in's table.
struct ClearRecord {
    // The arguments of one clear call, with the framebuffer that was bound when it was made. The
    // colour is copied, as the caller's pointer need not outlive the call.
    GLenum buffer;
    GLint drawBuffer;
    Vec4 value;
    GLint framebuffer;
};
// The replacement goes into a plain function pointer, which cannot carry state of its own, so the
// record and the real function live at namespace scope.
std::vector<ClearRecord> g_clears;
fx::gl::glClearBufferfv_fn g_realClear = nullptr;

// Stands in for the plug-in's clear function: notes the call, then passes it on so that the target
// is really cleared. It reads four floats, which fits colour clears; a depth clear supplies just
// one.
void RecordingClear(GLenum buffer, GLint drawBuffer, const GLfloat* value) {
    g_clears.push_back({buffer, drawBuffer, {value[0], value[1], value[2], value[3]},
                        Integer(hostgl::FRAMEBUFFER_BINDING)});
    g_realClear(buffer, drawBuffer, value);
}

// Results are stored while the replacement is installed and checked after the real function is
// back. A failing assertion thus cannot leave the recorder in the table for later tests.
TEST_F(GLObjectTest, CreateClearsThroughTheNewFramebufferToTransparentBlack) {
    g_clears.clear();
    g_realClear = fx::gl::glClearBufferfv;
    fx::gl::glClearBufferfv = RecordingClear;
    const bool created = target_.Create(5, 3, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE);
    // Going from width 5 to 6 forces a remake, so two clears are expected, one from each path.
    const fx::TargetState remade = target_.Ensure(6, 3, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE);
    fx::gl::glClearBufferfv = g_realClear;

    EXPECT_TRUE(created);
    EXPECT_EQ(remade, fx::TargetState::kRemade);
    // Has to be an ASSERT, because the checks below index the first two entries.
    ASSERT_EQ(g_clears.size(), 2u);
    for (const ClearRecord& clear : g_clears) {
        EXPECT_EQ(clear.buffer, static_cast<GLenum>(GL_COLOR));
        EXPECT_EQ(clear.drawBuffer, 0);
        EXPECT_EQ(clear.value, (Vec4{0.0f, 0.0f, 0.0f, 0.0f}));
    }
    // The first framebuffer was replaced by Ensure and its name was not kept, so it can only be
    // checked for not being 0. The second is the target's current one and is compared directly.
    EXPECT_NE(g_clears[0].framebuffer, 0);
    EXPECT_EQ(g_clears[1].framebuffer, static_cast<GLint>(target_.fbo));
}

// The arguments for one Ensure call and whether they should remake the target that the test
// creates. The label becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
struct EnsureCase {
    const char* label;
    GLint width;
    GLint height;
    GLenum format;
    GLenum filter;
    GLenum wrap;
    bool remade;
};

class TargetEnsure : public GLObjectTest, public ::testing::WithParamInterface<EnsureCase> {};

// Filter and wrap are not part of what a target is: only size and format remake it.
TEST_P(TargetEnsure, RemakesOnlyOnSizeOrFormatChange) {
    const EnsureCase& c = GetParam();
    ASSERT_TRUE(target_.Create(8, 6, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE));
    // White marks the old contents: a kept target must still show it, and a remade one must have
    // been cleared to 0.
    FillFramebuffer(target_.fbo, {1.0f, 1.0f, 1.0f, 1.0f});
    const GLuint fbo = target_.fbo;
    const GLuint color = target_.color.id;

    EXPECT_EQ(target_.Ensure(c.width, c.height, c.format, c.filter, c.wrap),
              c.remade ? fx::TargetState::kRemade : fx::TargetState::kKept);
    EXPECT_TRUE(target_.usable());

    ASSERT_NE(target_.fbo, 0u);
    // The names are not required to change here, as GL may hand out again the ones just deleted.
    // Size, format and the cleared picture show the remake instead.
    if (c.remade) {
        EXPECT_EQ(target_.color.width, c.width);
        EXPECT_EQ(target_.color.height, c.height);
        EXPECT_EQ(target_.color.internalFormat, c.format);
        // OtherWidth and OtherFormat ask for GL_NEAREST as well, so this shows that a remake takes
        // up the new filter.
        EXPECT_EQ(TexParameter(target_.color.id, hostgl::TEXTURE_MIN_FILTER),
                  static_cast<GLint>(c.filter));
        EXPECT_TRUE(Filled(testgl::ReadTarget(target_), {0.0f, 0.0f, 0.0f, 0.0f}));
    } else {
        EXPECT_EQ(target_.fbo, fbo);
        EXPECT_EQ(target_.color.id, color);
        EXPECT_EQ(target_.color.width, 8);
        EXPECT_EQ(target_.color.internalFormat, static_cast<GLenum>(GL_RGBA16F));
        // For OtherFilter and OtherWrap the requested values differ from these, so the checks show
        // that a kept target ignores them and stays as it was first made.
        EXPECT_EQ(TexParameter(color, hostgl::TEXTURE_MIN_FILTER), static_cast<GLint>(GL_LINEAR));
        EXPECT_EQ(TexParameter(color, hostgl::TEXTURE_WRAP_S),
                  static_cast<GLint>(GL_CLAMP_TO_EDGE));
        EXPECT_TRUE(Filled(testgl::ReadTarget(target_), {1.0f, 1.0f, 1.0f, 1.0f}))
            << "an unchanged target keeps its contents";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TargetEnsure,
    ::testing::Values(
        EnsureCase{"SameEverything", 8, 6, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE, false},
        EnsureCase{"OtherFilter", 8, 6, GL_RGBA16F, GL_NEAREST, GL_CLAMP_TO_EDGE, false},
        EnsureCase{"OtherWrap", 8, 6, GL_RGBA16F, GL_LINEAR, GL_REPEAT, false},
        EnsureCase{"OtherWidth", 9, 6, GL_RGBA16F, GL_NEAREST, GL_CLAMP_TO_EDGE, true},
        EnsureCase{"OtherHeight", 8, 5, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE, true},
        EnsureCase{"OtherFormat", 8, 6, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE, true}),
    [](const auto& info) { return std::string(info.param.label); });

// Follows a target through the loss and return of its size: kUnusable while the width is 0,
// kRemade on the first call with a real size, and kKept once nothing changes any more.
TEST_F(GLObjectTest, EnsureWithZeroWidthEmptiesTheTargetUntilASizeComesBack) {
    ASSERT_TRUE(target_.Create(4, 4, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
    const GLuint oldFbo = target_.fbo;

    EXPECT_EQ(target_.Ensure(0, 4, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE),
              fx::TargetState::kUnusable);
    EXPECT_FALSE(target_.usable());
    EXPECT_EQ(target_.fbo, 0u);
    EXPECT_EQ(target_.color.id, 0u);
    EXPECT_FALSE(gl().IsFramebuffer(oldFbo));
    EXPECT_EQ(target_.Ensure(0, 4, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE),
              fx::TargetState::kUnusable)
        << "an empty target is tried again on every call";

    EXPECT_EQ(target_.Ensure(4, 4, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE),
              fx::TargetState::kRemade);
    EXPECT_TRUE(target_.usable());
    EXPECT_EQ(target_.Ensure(4, 4, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE),
              fx::TargetState::kKept);
}

TEST_F(GLObjectTest, IncompleteTargetIsReleasedAndRetriedEveryFrame) {
    // The texture itself is fine; only the framebuffer check can fail.
    ASSERT_TRUE(texture_.Create(4, 4, kRGB9E5, GL_LINEAR, GL_CLAMP_TO_EDGE));
    // Released before the snapshots below, so that this trial texture is not part of the expected
    // set.
    texture_.Release();
    HostFramebuffer host;
    host.Create(2, 2);
    // A host framebuffer is bound because the failing path has bound its own for the check and
    // must still restore the host's.
    gl().BindFramebuffer(hostgl::FRAMEBUFFER, host.fbo);
    const std::set<GLuint> textures = LiveTextures();
    const std::set<GLuint> framebuffers = LiveFramebuffers();

    EXPECT_FALSE(target_.Create(4, 4, kRGB9E5, GL_LINEAR, GL_CLAMP_TO_EDGE));
    EXPECT_EQ(target_.fbo, 0u);
    EXPECT_EQ(target_.color.id, 0u);
    EXPECT_EQ(Integer(hostgl::FRAMEBUFFER_BINDING), static_cast<GLint>(host.fbo));
    // Failing is not "remade": a pass must not draw into it.
    EXPECT_EQ(target_.Ensure(4, 4, kRGB9E5, GL_LINEAR, GL_CLAMP_TO_EDGE),
              fx::TargetState::kUnusable);
    // The second call shows that a failed target is not taken for an existing one of the same size
    // and format, which would yield kKept.
    EXPECT_EQ(target_.Ensure(4, 4, kRGB9E5, GL_LINEAR, GL_CLAMP_TO_EDGE),
              fx::TargetState::kUnusable);
    // By now three attempts have failed, and each must have deleted its texture and framebuffer,
    // or the sets would have grown.
    EXPECT_EQ(LiveTextures(), textures);
    EXPECT_EQ(LiveFramebuffers(), framebuffers);
    host.Release();
}

TEST_F(GLObjectTest, TargetReleaseDeletesBothObjectsAndIsSafeTwice) {
    ASSERT_TRUE(target_.Create(4, 4, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
    // The names are saved first because Release sets the fields to 0, and the driver is asked
    // about them afterwards.
    const GLuint fbo = target_.fbo;
    const GLuint color = target_.color.id;

    target_.Release();
    EXPECT_EQ(target_.fbo, 0u);
    EXPECT_EQ(target_.color.id, 0u);
    EXPECT_EQ(target_.color.width, 0);
    EXPECT_EQ(target_.color.internalFormat, 0u);
    EXPECT_FALSE(gl().IsFramebuffer(fbo));
    EXPECT_FALSE(gl().IsTexture(color));
    target_.Release();
    EXPECT_EQ(target_.fbo, 0u);
}

}  // namespace
