// The composite pass on the GL context: each stage switched on alone over
// pictures whose result has a closed form.
#include "pass_fixture.h"
#include "shaders/composite.glsl.h"

namespace {

using passtest::Clamp;
using passtest::Hash11;
using passtest::Mix;
using passtest::Smoothstep;
using testgl::Vec4;

// The tests lean on this size: 32 halves to 1 in five steps, which gives the glow test its levels
// 0 to 5, and a 64-texel picture with maxUV 0.5 puts each output pixel exactly on a texel centre.
constexpr int kW = 32;
constexpr int kH = 32;

// One value for each uniform that isn't a sampler. The defaults switch every stage off but keep
// mix at 1, so a test sees the processed picture and turns on just the stages it is about.
struct CompositeSettings {
    passtest::V2 maxUV{1.0f, 1.0f};
    // Size of one reference pixel in UV units. The expected drip columns are two of these wide,
    // and the rainbow offset is a multiple of it, so both are independent of the output size.
    passtest::V2 px{1.0f / 64.0f, 1.0f / 64.0f};
    float combMix = 0.0f;
    float refr = 0.0f;
    float drip = 0.0f;
    float dripT = 0.0f;
    float grade = 0.0f;
    float caus = 0.0f;
    // Only the first three components reach the shader; the fourth is filler for Vec4.
    Vec4 causColor{1.0f, 0.8f, 0.5f, 0.0f};
    float wrap = 0.0f;
    float chroma = 0.0f;
    float glow = 0.0f;
    // Share of the processed result in the output: 0 gives the untouched picture, 1 the full
    // effect.
    float mix = 1.0f;
    int strOn = 0;
};

// The textures the pass reads; 0 leaves a unit empty.
struct Inputs {
    GLuint picture = 0;
    // Read by the strand, rainbow and glow stages, so a test may leave it at 0 only while strOn is
    // 0.
    GLuint strands = 0;
    GLuint comb = 0;
    // The tests use x and y as the refraction gradient, z as caustic strength and w as glint
    // strength. Tests that leave this at 0 also keep refr, caus and wrap at 0.
    GLuint light = 0;
};

// A premultiplied colour from a straight one.
Vec4 Premul(float r, float g, float b, float a) { return {r * a, g * a, b * a, a}; }

// The value a linearly filtered, edge-clamped row of texels shows at t.
float Bilinear(const std::vector<float>& texels, float t) {
    // Texel i has its centre at (i + 0.5) / n, hence the half-texel shift. With 64 texels, t = 0.5
    // gives x = 31.5, midway between texels 31 and 32. The clamp holds the end texel's value over
    // the outer half texel, as clamp-to-edge does.
    const float x = Clamp(t * static_cast<float>(texels.size()) - 0.5f, 0.0f,
                          static_cast<float>(texels.size() - 1));
    // Stopping at the second-to-last texel keeps i + 1 in range: at t = 1 with 64 texels, x is 63,
    // i is 62 and the fraction 1 picks texel 63. The row needs at least two texels, since size() -
    // 2 is unsigned and would wrap.
    const std::size_t i = std::min(static_cast<std::size_t>(x), texels.size() - 2);
    return Mix(texels[i], texels[i + 1], x - static_cast<float>(i));
}

// The coordinate a fullscreen pass sees at pixel i of n, and equally the position of texel i in a
// row of n.
float PixelCentre(int i, int n) { return (static_cast<float>(i) + 0.5f) / static_cast<float>(n); }

// Holds the shared plumbing: Render feeds settings and textures to the shader, and the two Busy
// helpers make varied inputs for tests that compare against read-back texels or check only general
// bounds.
class CompositePass : public passtest::PassTest {
protected:
    // Runs the pass once and returns the float pixels. Width and height let a test with flat or
    // one-row inputs shrink the target to just the pixels it needs.
    testgl::FloatImage Render(const CompositeSettings& s, const Inputs& in, int width = kW,
                              int height = kH) {
        fx::ShaderProgram& p = Build(silkrun::kCompositeFragmentGLSL, "silkrun_comp");
        return testgl::RenderFullscreen(p, width, height, [&] {
            // The unit numbers here must match the sampler values set below; change both together.
            Bind(0, in.picture);
            Bind(1, in.strands);
            Bind(2, in.comb);
            Bind(3, in.light);
            p.SetInt("uIn", 0);
            p.SetInt("uStr", 1);
            p.SetInt("uComb", 2);
            p.SetInt("uLight", 3);
            p.SetVec2("uMaxUV", s.maxUV.x, s.maxUV.y);
            p.SetVec2("uPx", s.px.x, s.px.y);
            p.SetFloat("uCombMix", s.combMix);
            p.SetFloat("uRefr", s.refr);
            p.SetFloat("uDrip", s.drip);
            p.SetFloat("uDripT", s.dripT);
            p.SetFloat("uGrade", s.grade);
            p.SetFloat("uCaus", s.caus);
            p.SetVec3("uCausColor", s.causColor[0], s.causColor[1], s.causColor[2]);
            p.SetFloat("uWrap", s.wrap);
            p.SetFloat("uChroma", s.chroma);
            p.SetFloat("uGlow", s.glow);
            p.SetFloat("uMix", s.mix);
            p.SetInt("uStrOn", s.strOn);
        });
    }

    // A busy premultiplied picture; invalid lets colour exceed alpha.
    GLuint BusyPicture(int width, int height, bool invalid, GLenum filter = GL_NEAREST) {
        return Painted(
            width, height,
            [invalid](float u, float v) {
                const float a = Hash11(u * 71.0f + v * 13.0f);
                // Red and blue go above alpha wherever their hash exceeds 1 / 1.6 = 0.625. Green
                // is left unscaled, so even an invalid picture has one ordinary channel.
                const float k = invalid ? 1.6f : 1.0f;
                return Vec4{a * k * Hash11(u * 31.0f + 1.0f), a * Hash11(v * 37.0f + 2.0f),
                            a * k * Hash11(u * v * 97.0f + 3.0f), a};
            },
            filter);
    }

    // A strand texture with its mip chain, as the strand pass leaves it.
    GLuint BusyStrands(int width, int height) {
        std::vector<float> rgba;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const float fx = static_cast<float>(x);
                const float fy = static_cast<float>(y);
                // Only the diagonals where x + y is a multiple of 5 carry a strand. Colour is
                // multiplied by a, so the texels between are zero in all four channels and let the
                // picture show through.
                const float a = (x + y) % 5 == 0 ? Hash11(fx * 3.3f + fy) : 0.0f;
                rgba.insert(rgba.end(),
                            {a * Hash11(fx + 0.5f), a * Hash11(fy + 0.7f), a * 0.8f, a});
            }
        // Linear filtering and the mip chain matter to the glow stage, which reads coarser levels
        // of this texture.
        return Texture(width, height, rgba, GL_LINEAR, GL_CLAMP_TO_EDGE, true);
    }
};

TEST_F(CompositePass, MixZeroReturnsThePictureWhateverElseIsOn) {
    CompositeSettings s;
    s.maxUV = {0.5f, 0.5f};
    // Every other stage is on at full strength, so any of them leaking into the result at mix 0
    // would show.
    s.mix = 0.0f;
    s.strOn = 1;
    s.combMix = 1.0f;
    s.refr = 1.0f;
    s.drip = 1.0f;
    s.dripT = 1.3f;
    s.grade = 1.0f;
    s.caus = 1.0f;
    s.wrap = 1.0f;
    s.chroma = 1.0f;
    s.glow = 1.0f;
    Inputs in;
    // The picture fills the lower-left quarter of a texture twice the output's size.
    in.picture = BusyPicture(2 * kW, 2 * kH, true);
    in.strands = BusyStrands(kW, kH);
    in.comb = Flat(4, 4, {0.2f, 0.5f, 0.1f, 0.7f}, GL_LINEAR);
    in.light = Flat(4, 4, {2.0f, -1.5f, 3.0f, 2.0f}, GL_LINEAR);
    const testgl::FloatImage image = Render(s, in);
    const testgl::FloatImage picture = testgl::ReadTexture(in.picture, 2 * kW, 2 * kH);
    // Exact equality holds because output pixel x samples u = (x + 0.5) / 64, the centre of texel
    // x, with nearest filtering. The picture has colours above alpha, so passing it through the
    // alpha clamps would already break the match.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ASSERT_EQ(image.at(x, y), picture.at(x, y)) << x << "," << y;
}

// All stages off: the picture goes through unpremul and back, which drops the
// colour of nearly transparent pixels and clamps colour above alpha. A light
// texture full of large values must not matter when its stages are off.
TEST_F(CompositePass, AllStagesOffPassesThePictureThroughTheAlphaClamps) {
    struct Case {
        Vec4 in, out;
    };
    // In the third case red 0.8 over alpha 0.5 is 1.6 straight, clamps to 1 and comes back as 0.5.
    // In the fifth, alpha 2e-5 is still enough to keep colour: red clamps to 1 and returns as
    // 2e-5.
    const Case cases[] = {
        {{0.2f, 0.1f, 0.05f, 0.5f}, {0.2f, 0.1f, 0.05f, 0.5f}},
        {{0.3f, 0.3f, 0.3f, 1.0f}, {0.3f, 0.3f, 0.3f, 1.0f}},
        {{0.8f, 0.2f, 0.1f, 0.5f}, {0.5f, 0.2f, 0.1f, 0.5f}},
        {{1e-6f, 1e-6f, 0.0f, 1e-5f}, {0.0f, 0.0f, 0.0f, 1e-5f}},
        {{0.4f, 0.0f, 0.0f, 2e-5f}, {2e-5f, 0.0f, 0.0f, 2e-5f}},
        {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    constexpr int kCases = static_cast<int>(sizeof(cases) / sizeof(cases[0]));
    std::vector<float> rgba;
    for (const Case& c : cases) rgba.insert(rgba.end(), c.in.begin(), c.in.end());
    Inputs in;
    // One texel per case and one output pixel per texel, so image.at(i, 0) belongs to case i
    // alone.
    in.picture = Texture(kCases, 1, rgba);
    in.light = Flat(4, 4, {3.0f, -2.0f, 5.0f, 5.0f}, GL_LINEAR);
    const testgl::FloatImage image = Render(CompositeSettings{}, in, kCases, 1);
    for (int i = 0; i < kCases; ++i)
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_NEAR(image.at(i, 0)[ch], cases[i].out[ch],
                        1e-6f * std::max(1.0f, cases[i].out[ch]))
                << "case " << i << " channel " << ch;
}

// The wet grade, caustics and wrap glints act on the straight colour, all
// driven by the picture's luma before grading.
TEST_F(CompositePass, GradeCausticsAndGlintsFollowThePictureBrightness) {
    struct Case {
        float r, g, b, a, grade, caus, wrap, lightZ, lightW;
    };
    const Case cases[] = {
        {0.1f, 0.12f, 0.2f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // shadows: cool tint
        {0.5f, 0.45f, 0.4f, 0.8f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    // mid tones
        {0.9f, 0.85f, 0.8f, 1.0f, 0.6f, 0.0f, 0.0f, 0.0f, 0.0f},    // lifted highlights, part grade
        {0.6f, 0.5f, 0.3f, 0.7f, 0.0f, 0.8f, 0.0f, 0.4f, 0.0f},     // caustics only
        {0.05f, 0.05f, 0.05f, 1.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.0f},  // dark: caustic floor 0.06
        {0.7f, 0.6f, 0.5f, 0.9f, 0.0f, 0.0f, 0.7f, 0.0f, 0.3f},     // glints
        {0.1f, 0.1f, 0.1f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.9f},     // too dark for glints
        {0.4f, 0.6f, 0.7f, 0.6f, 0.5f, 0.5f, 0.5f, 0.3f, 0.2f},     // all three
    };
    CompositeSettings s;
    s.causColor = {1.0f, 0.7f, 0.4f, 0.0f};
    for (const Case& c : cases) {
        s.grade = c.grade;
        s.caus = c.caus;
        s.wrap = c.wrap;
        Inputs in;
        in.picture = Flat(4, 4, Premul(c.r, c.g, c.b, c.a));
        // The gradient in x and y stays zero; only the caustic and glint channels vary.
        in.light = Flat(4, 4, {0.0f, 0.0f, c.lightZ, c.lightW});
        const testgl::FloatImage image = Render(s, in, 4, 4);

        float col[3] = {c.r, c.g, c.b};
        // Taken once from the ungraded colour and used by all three stages below. Recomputing it
        // after the grade would shift the caustic and glint strengths in the last case.
        const float luma = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
        const float tint[3] = {0.84f, 0.97f, 1.05f};
        const float cool = 1.0f - Smoothstep(0.0f, 0.55f, luma);
        const float lift = Smoothstep(0.62f, 0.95f, luma) * 0.07f;
        const float glint[3] = {1.0f, 0.99f, 0.97f};
        for (int ch = 0; ch < 3; ++ch) {
            // Contrast around 0.5, then slightly darker: 0.5 becomes 0.47. In the first case red
            // 0.1 becomes -0.01, which the clamp below turns into 0 before the grade's share is
            // mixed in.
            float gr = (col[ch] - 0.5f) * 1.2f + 0.47f;
            gr = Mix(gr, gr * tint[ch], cool) + lift;
            col[ch] = Mix(col[ch], Clamp(gr, 0.0f, 1.0f), c.grade);
            // Worked for the dark case: luma 0.05 gives 0.06 + 1.25 x 0.032, about 0.1. Times
            // lightZ 0.5 this adds 0.05 to red, doubling it, and 0.035 to green through causColor.
            if (c.caus > 0.001f)
                col[ch] +=
                    s.causColor[ch] * c.lightZ * c.caus * (0.06f + 1.25f * std::pow(luma, 1.15f));
            // The lower bound 0.15 is what makes the "too dark" case add nothing, as its luma is
            // 0.1.
            if (c.wrap > 0.001f)
                col[ch] += glint[ch] * c.lightW * c.wrap * Smoothstep(0.15f, 0.7f, luma) * 0.8f;
            // Added light can push the straight colour past 1, so the clamp comes before
            // multiplying by alpha. All inputs are flat, so one pixel stands for the whole image.
            EXPECT_NEAR(image.at(1, 1)[ch], Clamp(col[ch], 0.0f, 1.0f) * c.a, 1e-5f)
                << "case " << (&c - cases) << " channel " << ch;
        }
        EXPECT_NEAR(image.at(1, 1)[3], c.a, 1e-6f);
    }
}

// The picture's red is its u and green its v, so the output reads back where
// the refraction fetched it; the comb texture then replaces a share of it, and
// the final mix brings back part of the untouched picture.
TEST_F(CompositePass, RefractionShiftsThePictureAlongTheLightGradient) {
    struct Case {
        float refr, combMix, mix;
    };
    const Case cases[] = {{1.0f, 0.0f, 1.0f}, {0.6f, 0.25f, 1.0f}, {1.0f, 0.5f, 0.4f}};
    constexpr int kTex = 64;
    std::vector<float> ramp;
    // The same values the painted picture holds in red along u and in green along v, so Bilinear
    // on this row predicts either channel.
    for (int i = 0; i < kTex; ++i) ramp.push_back(PixelCentre(i, kTex));
    Inputs in;
    in.picture = Painted(
        kTex, kTex,
        [](float u, float v) {
            return Vec4{u, v, 0.5f, 1.0f};
        },
        GL_LINEAR);
    // Premultiplied with no colour above alpha, so blending it with the opaque picture gives valid
    // colour that the alpha clamps leave alone.
    const Vec4 comb{0.2f, 0.4f, 0.1f, 0.5f};
    in.comb = Flat(4, 4, comb, GL_LINEAR);
    const float gx = 2.0f;
    const float gy = -1.5f;
    in.light = Flat(4, 4, {gx, gy, 0.0f, 0.0f}, GL_LINEAR);
    for (const Case& c : cases) {
        CompositeSettings s;
        s.refr = c.refr;
        s.combMix = c.combMix;
        s.mix = c.mix;
        const testgl::FloatImage image = Render(s, in);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const float u = PixelCentre(x, kW);
                const float v = PixelCentre(y, kH);
                // With gx 2 and refr 1 the fetch moves by 0.007 in u, about 0.45 of a texel, so
                // linear filtering is needed to see it.
                const float ru = Clamp(u + gx * c.refr * 0.0035f, 0.0f, 1.0f);
                const float rv = Clamp(v + gy * c.refr * 0.0035f, 0.0f, 1.0f);
                const Vec4 refracted{Bilinear(ramp, ru), Bilinear(ramp, rv), 0.5f, 1.0f};
                const Vec4 orig{Bilinear(ramp, u), Bilinear(ramp, v), 0.5f, 1.0f};
                for (int ch = 0; ch < 4; ++ch) {
                    const float src = Mix(refracted[ch], comb[ch], c.combMix);
                    // Comb first, then the final mix against the unrefracted picture. In the last
                    // case alpha is 0.75 after the comb and 0.6 x 1 + 0.4 x 0.75 = 0.9 at the end.
                    const float want = Mix(orig[ch], src, c.mix);
                    ASSERT_NEAR(image.at(x, y)[ch], want, 2e-4f) << x << "," << y << " ch " << ch;
                }
            }
    }
}

// Each two-reference-pixel column has its own drip length from its hash. The
// picture's red rises and its alpha falls with v, so a drip shows as the
// weighted average of the premultiplied picture above the pixel, darker where
// the samples are more transparent, while the alpha keeps the pixel's own.
// Columns too short to drip are left exactly as they were.
TEST_F(CompositePass, DripsDragColourDownInTheirOwnColumns) {
    constexpr int kTex = 64;
    // Shared by the CPU rows and the painted texture, so the two can't drift apart.
    const auto alphaAt = [](float v) { return 1.0f - 0.6f * v; };
    std::vector<float> red;
    std::vector<float> alpha;
    for (int i = 0; i < kTex; ++i) {
        const float v = PixelCentre(i, kTex);
        red.push_back(v * alphaAt(v));
        alpha.push_back(alphaAt(v));
    }
    Inputs in;
    in.picture = Painted(
        4, kTex,
        [&](float, float v) {
            return Vec4{v * alphaAt(v), 0.2f * alphaAt(v), 0.3f * alphaAt(v), alphaAt(v)};
        },
        GL_LINEAR);
    CompositeSettings s;
    s.px = {0.5f / kW, 0.5f / kH};  // one drip column per output pixel column
    s.dripT = 0.9f;
    // A render with drips off is the reference for dry columns. It has been through the same other
    // steps, so the comparison can be exact.
    const testgl::FloatImage dry = Render(s, in);
    s.drip = 1.0f;
    const testgl::FloatImage wet = Render(s, in);
    int dripping = 0;
    for (int x = 0; x < kW; ++x) {
        const float hc = Hash11(static_cast<float>(x) * 0.1237f + 7.0f);
        // The ninth power leaves most of the hash range dry: 0.5 gives at most 0.0008, below the
        // 0.0015 cut-off, while 0.9 can reach about 0.15 of the picture's height. The sine varies
        // each column's length with time.
        const float dl = std::pow(hc, 9.0f) * 0.4f * (0.5f + 0.5f * std::sin(s.dripT + hc * 41.0f));
        // So close to the cut-off, a rounding difference between CPU and GPU could decide whether
        // the column drips.
        if (std::fabs(dl - 0.0015f) < 1e-4f) continue;
        for (int y = 0; y < kH; ++y) {
            if (dl <= 0.0015f) {
                ASSERT_EQ(wet.at(x, y), dry.at(x, y)) << "column " << x << " hc " << hc;
                continue;
            }
            const float v = PixelCentre(y, kH);
            float accRed = Bilinear(red, v);
            float accAlpha = Bilinear(alpha, v);
            for (int i = 1; i <= 6; ++i) {
                // Larger v is higher up, so the six samples climb from the pixel to the drip's
                // full length and stop at the top edge.
                const float above = std::min(v + dl * static_cast<float>(i) / 6.0f, 1.0f);
                const float w = 1.0f - static_cast<float>(i) / 7.0f;
                accRed += Bilinear(red, above) * w;
                accAlpha += Bilinear(alpha, above) * w;
            }
            // The weights are 1 plus 6/7 down to 1/7, which sum to 4. Alpha falls with v, so the
            // average from above can't exceed the pixel's own alpha and the maximum keeps the
            // latter.
            const float a = std::max(Bilinear(alpha, v), accAlpha / 4.0f);
            ASSERT_NEAR(wet.at(x, y)[0], std::min(accRed / 4.0f, a), 1e-3f)
                << "column " << x << " row " << y;
            ASSERT_NEAR(wet.at(x, y)[3], a, 1e-5f) << "column " << x << " row " << y;
        }
        if (dl > 0.0015f) ++dripping;
    }
    // Guards against a hash or time value that leaves nearly every column dry, which would let the
    // test pass without checking the drip formula.
    EXPECT_GE(dripping, 3);
}

TEST_F(CompositePass, WithoutRainbowSplitStrandsGoPlainlyOver) {
    CompositeSettings s;
    s.strOn = 1;
    Inputs in;
    // A valid picture, so unpremultiplying and back changes it by rounding alone and the plain
    // over formula holds.
    in.picture = BusyPicture(kW, kH, false);
    in.strands = BusyStrands(kW, kH);
    const testgl::FloatImage image = Render(s, in);
    const testgl::FloatImage picture = testgl::ReadTexture(in.picture, kW, kH);
    const testgl::FloatImage strands = testgl::ReadTexture(in.strands, kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Texture and target are the same size, so each pixel lands on a texel centre and
            // linear filtering returns that texel unblended.
            const Vec4 top = strands.at(x, y);
            const Vec4 base = picture.at(x, y);
            for (int ch = 0; ch < 4; ++ch)
                ASSERT_NEAR(image.at(x, y)[ch], top[ch] + base[ch] * (1.0f - top[3]), 1e-5f)
                    << x << "," << y << " ch " << ch;
        }
}

// Strands whose colour and alpha both equal u: the split's taps shift red
// forward by half the offset and blue back by three quarters of it, and the
// alpha follows the widest channel.
TEST_F(CompositePass, RainbowSplitFansTheChannelsAlongTheOffset) {
    constexpr int kTex = 64;
    std::vector<float> ramp;
    for (int i = 0; i < kTex; ++i) ramp.push_back(PixelCentre(i, kTex));
    Inputs in;
    // Nothing lies under the strands, so the output is the split strand colour itself.
    in.picture = Flat(4, 4, {0.0f, 0.0f, 0.0f, 0.0f});
    in.strands = Painted(
        kTex, 4,
        [](float u, float) {
            return Vec4{u, u, u, u};
        },
        GL_LINEAR);
    for (float chroma : {0.5f, 1.0f}) {
        CompositeSettings s;
        s.strOn = 1;
        s.chroma = chroma;
        s.px = {0.004f, 0.004f};
        const float off = chroma * 3.4f * s.px.x;
        const testgl::FloatImage image = Render(s, in);
        for (int x = 0; x < kW; ++x) {
            const float u = PixelCentre(x, kW);
            const auto at = [&](float d) { return Bilinear(ramp, u + d); };
            // Each channel's weights sum to 1. At chroma 1 the offset is 0.0136, so away from the
            // edges red reads u + 0.0068, green u and blue u - 0.0102.
            const float r = 0.25f * at(0.0f) + 0.5f * at(0.5f * off) + 0.25f * at(off);
            const float g = 0.25f * at(-0.5f * off) + 0.5f * at(0.0f) + 0.25f * at(0.5f * off);
            const float b = 0.5f * at(-off) + 0.5f * at(-0.5f * off);
            // Red is usually the largest here; taking plain alpha at u instead would leave red
            // above alpha.
            const float a = std::max({r, g, b});
            const Vec4 got = image.at(x, kH / 2);
            EXPECT_NEAR(got[0], r, 2e-4f) << x;
            EXPECT_NEAR(got[1], g, 2e-4f) << x;
            EXPECT_NEAR(got[2], b, 2e-4f) << x;
            EXPECT_NEAR(got[3], a, 2e-4f) << x;
        }
    }
}

// Glow reads levels 3 and 5 of the strand texture; the other levels hold a
// colour that shows if any other level were read.
TEST_F(CompositePass, GlowReadsMipLevelsThreeAndFive) {
    const Vec4 level3{0.2f, 0.1f, 0.0f, 0.4f};
    const Vec4 level5{0.4f, 0.0f, 0.2f, 0.6f};
    const Vec4 other{0.9f, 0.9f, 0.9f, 0.9f};
    GLuint strands = 0;
    // Made by hand because each level needs its own colour, which a generated mip chain can't
    // give. The test therefore deletes it itself at the end.
    glGenTextures(1, &strands);
    glBindTexture(GL_TEXTURE_2D, strands);
    for (int level = 0; level <= 5; ++level) {
        const int size = kW >> level;
        // Level 0 is transparent, so the plain strand layer adds nothing and only glow reaches the
        // output.
        const Vec4 c = level == 0   ? Vec4{0, 0, 0, 0}
                       : level == 3 ? level3
                       : level == 5 ? level5
                                    : other;
        std::vector<float> rgba;
        for (int i = 0; i < size * size; ++i) rgba.insert(rgba.end(), c.begin(), c.end());
        glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(GL_RGBA32F), size, size, 0, GL_RGBA,
                     GL_FLOAT, rgba.data());
    }
    // Blending between levels makes the check strict: a read at a fractional level would mix in a
    // neighbour's 0.9.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    static_cast<GLint>(GL_LINEAR_MIPMAP_LINEAR));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GL_LINEAR));
    glBindTexture(GL_TEXTURE_2D, 0);

    Inputs in;
    in.picture = Flat(4, 4, {0.0f, 0.0f, 0.0f, 0.0f});
    in.strands = strands;
    for (float glow : {0.5f, 1.0f}) {
        CompositeSettings s;
        s.strOn = 1;
        s.glow = glow;
        const testgl::FloatImage image = Render(s, in);
        // At glow 1 this is (0.4 x 0.55 + 0.6 x 0.45) x 0.9 = 0.441; red below comes to 0.261 by
        // the same weights.
        const float alpha = std::min(1.0f, (level3[3] * 0.55f + level5[3] * 0.45f) * glow * 0.9f);
        // Every level is one flat colour, so a sparse grid of pixels is enough.
        for (int y = 0; y < kH; y += 5)
            for (int x = 0; x < kW; x += 5) {
                const Vec4 got = image.at(x, y);
                for (int ch = 0; ch < 3; ++ch) {
                    const float gl = (level3[ch] * 0.55f + level5[ch] * 0.45f) * glow * 0.9f;
                    ASSERT_NEAR(got[ch], std::min(gl, alpha), 1e-5f) << glow << " ch " << ch;
                }
                ASSERT_NEAR(got[3], alpha, 1e-5f) << glow;
            }
    }
    glDeleteTextures(1, &strands);
}

TEST_F(CompositePass, OutputIsValidPremultipliedColourWithStrands) {
    CompositeSettings s;
    s.strOn = 1;
    s.combMix = 0.5f;
    s.refr = 1.0f;
    s.drip = 1.0f;
    s.dripT = 2.0f;
    s.grade = 1.0f;
    s.caus = 1.0f;
    s.wrap = 1.0f;
    s.chroma = 1.0f;
    s.glow = 1.0f;
    // Above 1 on purpose, like the light texture's large values, so the added light overshoots and
    // the final clamps have work to do.
    s.causColor = {2.0f, 1.5f, 1.0f, 0.0f};
    Inputs in;
    in.picture = BusyPicture(kW, kH, true, GL_LINEAR);
    in.strands = BusyStrands(kW, kH);
    in.comb = Flat(4, 4, {0.9f, 0.2f, 0.4f, 0.5f}, GL_LINEAR);  // colour above alpha too
    in.light = Painted(
        8, 8,
        [](float u, float v) {
            return Vec4{4.0f * u - 2.0f, 2.0f - 4.0f * v, 6.0f * u, 3.0f * v};
        },
        GL_LINEAR);
    const testgl::FloatImage image = Render(s, in);
    ASSERT_TRUE(testgl::AllFinite(image));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Vec4 t = image.at(x, y);
            ASSERT_LE(t[3], 1.0f + 1e-6f);
            for (int ch = 0; ch < 3; ++ch) {
                // Together with the next check this also bounds alpha from below, since colour at
                // or above 0 must not exceed alpha by more than the tolerance.
                ASSERT_GE(t[ch], 0.0f);
                ASSERT_LE(t[ch], t[3] + 1e-6f) << x << "," << y;
            }
        }
}

}  // namespace
