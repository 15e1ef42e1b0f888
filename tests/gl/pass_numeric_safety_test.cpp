// Every pass rendered at the corners of its uniforms' ranges, with awkward
// textures, must write only finite values: a NaN or infinity in one target
// spreads through every later pass and the host's picture.
#include <string>

#include "pass_fixture.h"
#include "shaders/comb.glsl.h"
#include "shaders/composite.glsl.h"
#include "shaders/flow.glsl.h"
#include "shaders/light.glsl.h"
#include "shaders/sim.glsl.h"
#include "shaders/strand.glsl.h"

namespace {

using testgl::Vec4;

// One uniform: one to four floats, or an int.
struct Uniform {
    // Also the key IntOf searches by, so it must be spelled exactly as in the shader.
    const char* name;
    // Must hold one to four values: Apply chooses the setter by their number and reads them
    // without a further check.
    std::vector<float> v;
    // Stays false for entries written as {name, {values}}; Int sets it.
    bool integer = false;
};

// Integer uniforms and texture units have to be written this way, or Apply would send them through
// SetFloat. The value travels as a float, which is exact for the small numbers used here.
Uniform Int(const char* name, int v) { return {name, {static_cast<float>(v)}, true}; }

using Corner = std::vector<Uniform>;

// Sets the uniforms in list order, so when a name occurs twice the later value stands. Both Join
// and the habit of applying a base before a corner rest on this.
void Apply(fx::ShaderProgram& p, const Corner& uniforms) {
    for (const Uniform& u : uniforms) {
        const std::vector<float>& v = u.v;
        if (u.integer)
            p.SetInt(u.name, static_cast<int>(v[0]));
        else if (v.size() == 1)
            p.SetFloat(u.name, v[0]);
        else if (v.size() == 2)
            p.SetVec2(u.name, v[0], v[1]);
        else if (v.size() == 3)
            p.SetVec3(u.name, v[0], v[1], v[2]);
        else
            p.SetVec4(u.name, v[0], v[1], v[2], v[3]);
    }
}

// The settings a corner gives name, or fallback.
int IntOf(const Corner& c, const char* name, int fallback) {
    // The names are C strings, so one side becomes a std::string to compare the text rather than
    // the pointers. The first match is returned, whereas Apply lets the last one stand, so a name
    // looked up here should occur only once in a corner.
    for (const Uniform& u : c)
        if (std::string(u.name) == name) return static_cast<int>(u.v[0]);
    return fallback;
}

// Names the failing corner in a test message, for example "uDown=0.600000 -0.800000 ".
// std::to_string gives six decimals, so much smaller values would print as zero.
std::string Describe(const Corner& c) {
    std::string out;
    for (const Uniform& u : c) {
        out += u.name;
        out += "=";
        for (float x : u.v) out += std::to_string(x) + " ";
    }
    return out;
}

// The flow controls at rest and at their extremes.
const Corner kCalmFlow = {{"uGrav", {0.0f}},        {"uTurb", {0.0f}},         {"uSwirl", {0.0f}},
                          {"uWind", {0.0f}},        {"uKick", {0.0f}},         {"uScale", {1.0f}},
                          {"uDown", {0.0f, -1.0f}}, {"uWindDir", {1.0f, 0.0f}}};
// Both directions have length one (0.36 + 0.64) and are at right angles, so the extremes come from
// the strengths and the scale, not from overlong vectors.
const Corner kWildFlow = {
    {"uGrav", {3.0f}}, {"uTurb", {3.0f}},   {"uSwirl", {-3.0f}},      {"uWind", {3.0f}},
    {"uKick", {1.0f}}, {"uScale", {12.0f}}, {"uDown", {0.6f, -0.8f}}, {"uWindDir", {-0.8f, -0.6f}}};
// Gravity and wind cancel: the uniform flow is exactly zero.
const Corner kCancellingFlow = {{"uGrav", {1.0f}},
                                {"uWind", {1.0f}},
                                {"uDown", {0.0f, -1.0f}},
                                {"uWindDir", {0.0f, 1.0f}},
                                {"uScale", {0.05f}}};

// Takes a by value, so the shared constants stay as they are. Entries of b come last and override:
// joining kWildFlow with a uScale of 0.01 lists uScale twice, 12 and then 0.01, and 0.01 is what
// the shader sees.
Corner Join(Corner a, const Corner& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class PassNumericSafety : public passtest::PassTest {
protected:
    void SetUp() override {
        // The base set-up goes first because Painted below already creates a texture.
        PassTest::SetUp();
        // Premultiplied pixels that stress unpremul: colour far above alpha,
        // alpha just over and just under the 1e-5 cut, and empty.
        picture_ = Painted(
            8, 8,
            [](float u, float v) {
                // Four upright bands, each two texels wide: column 5 has u = 5.5 / 8, so u * 4 =
                // 2.75 picks case 2, the empty one. Linear filtering then also yields mixtures
                // between neighbouring bands.
                const int k = static_cast<int>(u * 4.0f) + 4 * static_cast<int>(v * 2.0f);
                switch (k % 4) {
                    case 0:
                        // Dividing this colour by its alpha gives 1 / 2e-5 = 50000 in red, far
                        // outside the picture's usual range but still finite.
                        return Vec4{1.0f, 0.5f, 0.9f, 2e-5f};
                    case 1:
                        return Vec4{0.3f, 0.0f, 0.2f, 1e-5f};
                    case 2:
                        return Vec4{0.0f, 0.0f, 0.0f, 0.0f};
                    default:
                        return Vec4{0.9f, 0.9f, 0.9f, 1.0f};
                }
            },
            GL_LINEAR);
    }

    // An EXPECT rather than an ASSERT, so one bad corner does not hide the ones after it. The
    // message lists the corner's own uniforms, not those of the test's base.
    void ExpectFinite(const testgl::FloatImage& image, const char* pass, const Corner& c) {
        EXPECT_TRUE(testgl::AllFinite(image)) << pass << ": " << Describe(c);
    }

    // Made by Painted, so the fixture's TearDown frees it and nothing here has to.
    GLuint picture_ = 0;
};

TEST_F(PassNumericSafety, Flow) {
    fx::ShaderProgram& p = Build(silkrun::kFlowFragmentGLSL, "silkrun_flow");
    // 0.53125 is 8.5 / 16, the centre of texel 8 on both axes. That texel's offset from the area's
    // centre is exactly zero, the case where a direction has no length to divide by.
    const Corner base = {{"uSize", {16.0f, 16.0f}},
                         {"uAspect", {1.0f}},
                         {"uTime", {0.0f}},
                         {"uArea", {0.53125f, 0.53125f, 0.5f, 0.5f}}};  // centre on a texel
    // Beyond the calm and wild flows, these stretch the aspect both ways, to 0.25 and 4, with a
    // very late time in one and a tiny noise scale in the other.
    const std::vector<Corner> corners = {
        kCalmFlow,
        kWildFlow,
        Join(kWildFlow, {{"uAspect", {0.25f}}, {"uTime", {1e4f}}}),
        Join(kWildFlow, {{"uAspect", {4.0f}}, {"uScale", {0.01f}}}),
        kCancellingFlow,
    };
    for (const Corner& c : corners)
        ExpectFinite(testgl::RenderFullscreen(p, 16, 16,
                                              [&] {
                                                  // The base comes first so that the corner can
                                                  // override it. It also undoes an earlier corner's
                                                  // changes to the uniforms it names: an aspect of
                                                  // 0.25 does not carry over to the next render.
                                                  Apply(p, base);
                                                  Apply(p, c);
                                              }),
                     "flow", c);
}

TEST_F(PassNumericSafety, Sim) {
    fx::ShaderProgram& p = Build(silkrun::kSimFragmentGLSL, "silkrun_sim");
    // uK is 8 here, and the fallback given to IntOf below must stay the same number.
    const Corner base = {{"uMaxUV", {1.0f, 1.0f}}, {"uAspect", {1.0f}},
                         {"uTime", {0.5f}},        {"uLifeT", {0.4f}},
                         {"uLife", {1.0f}},        Int("uK", 8),
                         {"uSeg", {0.03f}},        {"uArea", {0.5f, 0.5f, 0.6f, 0.6f}},
                         {"uTurn", {0.5f}},        {"uWave", {1.0f}},
                         Int("uFollow", 0),        {"uClumpVar", {1.0f}},
                         {"uClumpSize", {4.0f}},   Int("uIn", 0)};
    // The extremes include strands of 2 and of 65 points, segments of zero length, an area of zero
    // size, and one centred outside the unit square at (1.2, -0.2).
    const std::vector<Corner> corners = {
        kCalmFlow,
        Join(kWildFlow, {Int("uK", 2), {"uTurn", {1.0f}}, {"uWave", {10.0f}}}),
        Join(kWildFlow, {Int("uK", 65), {"uTurn", {0.0f}}, {"uSeg", {0.2f}}}),
        Join(kCancellingFlow, {{"uSeg", {0.0f}}, {"uClumpSize", {0.01f}}, {"uClumpVar", {6.0f}}}),
        Join(kWildFlow, {Int("uFollow", 1),
                         {"uArea", {1.2f, -0.2f, 2.0f, 2.0f}},
                         {"uLifeT", {1e4f}},
                         {"uLife", {5.0f}},
                         {"uClumpSize", {16.0f}}}),
        Join(kCalmFlow, {Int("uFollow", 1),
                         {"uArea", {0.5f, 0.5f, 0.0f, 0.0f}},
                         {"uLife", {0.0f}},
                         {"uAspect", {0.25f}}}),
    };
    for (const Corner& c : corners) {
        // The target is one texel wide per strand point, so its width has to follow the corner's
        // uK: 2 and 65 where a corner sets it, otherwise 8.
        const int k = IntOf(c, "uK", 8);
        ExpectFinite(testgl::RenderFullscreen(p, k, 12,
                                              [&] {
                                                  // Unit 0 is the one uIn names in the base.
                                                  Bind(0, picture_);
                                                  Apply(p, base);
                                                  Apply(p, c);
                                              }),
                     "sim", c);
    }
}

TEST_F(PassNumericSafety, Strand) {
    fx::ShaderProgram& p =
        Build(silkrun::kStrandFragmentGLSL, "silkrun_strand", silkrun::kStrandVertexGLSL);
    // Strands that are a single point, run far outside the picture, double back
    // on themselves, or have hashes at the ends of their range.
    constexpr int kK = 6;
    // One row per strand, six points each. Repeated points make segments with no direction, and
    // the third row turns straight back at each step, so neighbouring directions cancel.
    const float shapes[4][kK][2] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {{-50.0f, 3.0f}, {0.2f, 0.2f}, {900.0f, -900.0f}, {0.3f, 0.7f}, {0.3f, 0.7f}, {1e4f, 0.0f}},
        {{0.1f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.1f}, {0.9f, 0.9f}},
        {{0.2f, 0.8f}, {0.3f, 0.8f}, {0.3f, 0.8f}, {0.5f, 0.2f}, {0.5f, 0.2f}, {0.6f, 0.1f}},
    };
    // One hash and one fade per strand, stored with each of its points; the third strand is wholly
    // faded out.
    const float hashes[4] = {0.0f, 0.9999f, 0.5f, 0.25f};
    const float fades[4] = {1.0f, 1.0f, 0.0f, 0.5f};
    std::vector<float> rgba;
    // Lays the strands out as a sim texture: a column per point, a row per strand, with the
    // position in the first two channels, then the hash, then the fade.
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < kK; ++i)
            rgba.insert(rgba.end(), {shapes[s][i][0], shapes[s][i][1], hashes[s], fades[s]});
    // Texture filters to the nearest texel by default, so positions of different strands are not
    // blended.
    const GLuint sim = Texture(kK, 4, rgba);
    // uK has to equal kK, since DrawStrips issues 2 * kK = 12 vertices for each strand. uWidthPx
    // is left out on purpose of the base and must be given by each corner.
    const Corner base = {Int("uIn", 0),
                         Int("uSim", 1),
                         {"uMaxUV", {1.0f, 1.0f}},
                         Int("uK", kK),
                         {"uAspect", {1.0f}},
                         {"uRes", {24.0f, 24.0f}},
                         {"uOpacity", {1.0f}},
                         {"uTime", {0.0f}},
                         {"uClumpSize", {2.0f}},
                         Int("uPalette", 0),
                         {"uCustom", {0.5f, 0.5f, 0.5f}},
                         {"uDark", {0.5f}},
                         {"uShine", {1.0f}},
                         {"uFollowCol", {0.5f}}};
    // Widths run from zero to 20 pixels. Palette numbers include a negative one, and the custom
    // colour goes above 1.
    const std::vector<Corner> corners = {
        {{"uWidthPx", {0.0f}}},
        {{"uWidthPx", {20.0f}}, {"uShine", {5.0f}}, Int("uPalette", 1), {"uDark", {1.0f}}},
        {{"uWidthPx", {0.05f}}, {"uOpacity", {0.0f}}, Int("uPalette", 7), {"uFollowCol", {1.0f}}},
        {{"uWidthPx", {3.0f}},
         {"uTime", {1e4f}},
         {"uClumpSize", {0.01f}},
         Int("uPalette", -5),
         {"uCustom", {2.0f, 0.0f, 1.0f}},
         {"uAspect", {4.0f}}},
    };
    // The four instances match the four rows of the sim texture.
    for (const Corner& c : corners)
        ExpectFinite(DrawStrips(p, 24, 24, kK, 4,
                                [&] {
                                    Bind(0, picture_);
                                    Bind(1, sim);
                                    Apply(p, base);
                                    Apply(p, c);
                                }),
                     "strand", c);
}

TEST_F(PassNumericSafety, Comb) {
    fx::ShaderProgram& p = Build(silkrun::kCombFragmentGLSL, "silkrun_comb");
    // A flow texture with stalled and unnormalised texels and huge stream values.
    const GLuint flow = Painted(
        4, 4,
        [](float u, float v) {
            // The left half has no direction at all, and the right half has one of length about
            // 3.6 instead of 1. The last channel climbs to 8750 in the top row, and linear
            // filtering adds the values between the halves.
            return u < 0.5f ? Vec4{0.0f, 0.0f, 0.0f, 0.0f} : Vec4{3.0f, -2.0f, 50.0f, 1e4f * v};
        },
        GL_LINEAR);
    std::vector<float> noise;
    // The noise comes from a fixed hash of the index, so each run sees the same 64 texels.
    for (int i = 0; i < 64; ++i)
        noise.insert(noise.end(), {passtest::Hash11(static_cast<float>(i)), 0.0f, 0.0f, 1.0f});
    // The wrap mode repeats because noise offsets of 1000 and scales of 50 reach far outside the
    // texture.
    const GLuint noiseTexture = Texture(8, 8, noise, GL_LINEAR, GL_REPEAT);
    // The three integers are texture units and must agree with the Bind calls below. The other
    // entries cover the uniforms the corners vary, so a corner lists only what it changes.
    const Corner base = {Int("uIn", 0),
                         Int("uFlow", 1),
                         Int("uNoise", 2),
                         {"uMaxUV", {1.0f, 1.0f}},
                         {"uAspect", {1.0f}},
                         {"uLen", {0.1f}},
                         {"uNoiseScale", {2.0f, 2.0f}},
                         {"uNoiseOff", {0.0f, 0.0f}},
                         {"uStreak", {1.0f}},
                         {"uShine", {1.0f}},
                         {"uDisp", {0.05f}},
                         {"uBands", {20.0f}},
                         {"uTime", {0.0f}},
                         {"uEdge", {1.0f}},
                         {"uU", {0.0f, 0.0f}}};
    // The first corner sets length, displacement, bands, streak and edge to zero together, where a
    // division by one of them would show. The third has a noise scale of zero on one axis, and the
    // last fewer than one band.
    const std::vector<Corner> corners = {
        {{"uLen", {0.0f}},
         {"uDisp", {0.0f}},
         {"uBands", {0.0f}},
         {"uStreak", {0.0f}},
         {"uEdge", {0.0f}}},
        {{"uLen", {1.0f}},
         {"uDisp", {1.0f}},
         {"uBands", {200.0f}},
         {"uStreak", {5.0f}},
         {"uShine", {5.0f}},
         {"uU", {4.8f, -4.8f}},
         {"uTime", {1e4f}}},
        {{"uAspect", {0.25f}}, {"uNoiseOff", {1e3f, -1e3f}}, {"uNoiseScale", {50.0f, 0.0f}}},
        {{"uAspect", {4.0f}}, {"uMaxUV", {0.01f, 0.01f}}, {"uEdge", {1.0f}}, {"uBands", {1e-3f}}},
    };
    for (const Corner& c : corners)
        ExpectFinite(testgl::RenderFullscreen(p, 16, 16,
                                              [&] {
                                                  Bind(0, picture_);
                                                  Bind(1, flow);
                                                  Bind(2, noiseTexture);
                                                  Apply(p, base);
                                                  Apply(p, c);
                                              }),
                     "comb", c);
}

TEST_F(PassNumericSafety, Light) {
    fx::ShaderProgram& p = Build(silkrun::kLightFragmentGLSL, "silkrun_light");
    // There is no base in this test, so each corner must name all five uniforms; one left out
    // could keep the value of the corner before. The first has both light layers off, and the
    // others run them at full strength at either end of the caustic scale.
    const std::vector<Corner> corners = {
        {{"uAspect", {1.0f}},
         {"uTime", {0.0f}},
         {"uCaus", {0.0f}},
         {"uCausScale", {0.0f}},
         {"uWrap", {0.0f}}},
        {{"uAspect", {0.25f}},
         {"uTime", {1e4f}},
         {"uCaus", {1.0f}},
         {"uCausScale", {1.0f}},
         {"uWrap", {1.0f}}},
        {{"uAspect", {4.0f}},
         {"uTime", {37.0f}},
         {"uCaus", {1.0f}},
         {"uCausScale", {0.0f}},
         {"uWrap", {1.0f}}},
    };
    for (const Corner& c : corners)
        ExpectFinite(testgl::RenderFullscreen(p, 16, 16, [&] { Apply(p, c); }), "light", c);
}

TEST_F(PassNumericSafety, Composite) {
    fx::ShaderProgram& p = Build(silkrun::kCompositeFragmentGLSL, "silkrun_comp");
    std::vector<float> strands;
    for (int i = 0; i < 16 * 16; ++i) {
        // Every third texel is opaque. As 16 leaves a remainder of 1 when divided by 3, the
        // pattern moves along by one texel per row and forms diagonal stripes.
        const float a = i % 3 == 0 ? 1.0f : 0.0f;
        // Colour is multiplied by alpha, so the gaps are true transparent black.
        strands.insert(strands.end(), {a, 0.5f * a, 0.2f * a, a});
    }
    // Mipmaps are on, so coarser levels average the stripes into partly transparent texels.
    const GLuint strandTexture = Texture(16, 16, strands, GL_LINEAR, GL_CLAMP_TO_EDGE, true);
    // Full colour on almost no alpha: dividing the one by the other would give a million.
    const GLuint comb = Flat(4, 4, {1.0f, 1.0f, 1.0f, 1e-6f}, GL_LINEAR);
    const GLuint light = Painted(
        4, 4,
        [](float u, float v) {
            // Gradients run from -75 to 75 across the texel centres, and both light channels hold
            // 20, where the wrap test above the light pass allows at most 1.5.
            return Vec4{200.0f * u - 100.0f, 100.0f - 200.0f * v, 20.0f, 20.0f};
        },
        GL_LINEAR);
    // uPx is the size of one texel in the 16 by 16 target rendered below.
    const Corner base = {Int("uIn", 0),
                         Int("uStr", 1),
                         Int("uComb", 2),
                         Int("uLight", 3),
                         {"uMaxUV", {1.0f, 1.0f}},
                         {"uPx", {1.0f / 16.0f, 1.0f / 16.0f}},
                         {"uCausColor", {1.0f, 1.0f, 1.0f}},
                         {"uMix", {1.0f}}};
    // Switches each effect off by name, so that this corner checks the plain path through the
    // shader.
    const Corner off = {{"uCombMix", {0.0f}}, {"uRefr", {0.0f}},   {"uDrip", {0.0f}},
                        {"uDripT", {0.0f}},   {"uGrade", {0.0f}},  {"uCaus", {0.0f}},
                        {"uWrap", {0.0f}},    {"uChroma", {0.0f}}, {"uGlow", {0.0f}},
                        Int("uStrOn", 0)};
    // The caustic colour of 5 replaces the base's white, pushing the added light well past 1.
    const Corner full = {{"uCombMix", {1.0f}},
                         {"uRefr", {1.0f}},
                         {"uDrip", {1.0f}},
                         {"uDripT", {1e4f}},
                         {"uGrade", {1.0f}},
                         {"uCaus", {1.0f}},
                         {"uWrap", {1.0f}},
                         {"uChroma", {1.0f}},
                         {"uGlow", {1.0f}},
                         Int("uStrOn", 1),
                         {"uCausColor", {5.0f, 5.0f, 5.0f}}};
    // The last two keep the effects of full but change the sampling: texel steps from 0.0001 up to
    // the whole picture, a picture filling only part of its texture, and a negative drip time.
    const std::vector<Corner> corners = {
        off,
        full,
        Join(full, {{"uPx", {1e-4f, 1e-4f}}, {"uMaxUV", {0.5f, 0.25f}}, {"uMix", {0.5f}}}),
        Join(full, {{"uPx", {1.0f, 1.0f}}, {"uCombMix", {0.0f}}, {"uDripT", {-3.0f}}}),
    };
    for (const Corner& c : corners)
        ExpectFinite(testgl::RenderFullscreen(p, 16, 16,
                                              [&] {
                                                  // Units 0 to 3 follow the order uIn, uStr, uComb,
                                                  // uLight in the base; a swap would feed a pass
                                                  // texture to the wrong sampler.
                                                  Bind(0, picture_);
                                                  Bind(1, strandTexture);
                                                  Bind(2, comb);
                                                  Bind(3, light);
                                                  Apply(p, base);
                                                  Apply(p, c);
                                              }),
                     "composite", c);
}

}  // namespace
