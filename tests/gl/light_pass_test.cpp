// The light pass on the GL context. The expected values take the library's
// noise and hash values from the GPU (through small expressions) and combine
// them with the pass's own formulas on the CPU.
#include "pass_fixture.h"
#include "shaders/light.glsl.h"

namespace {

using passtest::V2;
using testgl::Vec4;

// The sides differ, so mixing up x and y in the shared index y * kW + x would compare the wrong
// texels; there are 192 of them.
constexpr int kW = 16;
constexpr int kH = 12;

// One field per uniform that Render sets. Caustics and wrap default to zero, so a test switches on
// just the layer it checks, and the aspect differs from 1 so that an unscaled x would show.
struct LightSettings {
    float aspect = 1.4f;
    float time = 2.3f;
    float caus = 0.0f;
    float causScale = 0.4f;
    float wrap = 0.0f;
};

// The gradient of snoiseg at each point's xyz.
std::vector<Vec4> Gradients(const std::vector<Vec4>& points) {
    // snoiseg hands its gradient back through an argument, so a small wrapper function turns it
    // into a value the expression can use.
    return testgl::EvalGLSL(
        "gradientAt(P.xyz), 0.0", points,
        "vec3 gradientAt(vec3 v) { vec3 g = vec3(0.0); snoiseg(v, g); return g; }");
}

// snoise3 at each point's xyz, in x.
std::vector<Vec4> Noise(const std::vector<Vec4>& points) {
    return testgl::EvalGLSL("snoise3(P.xyz), 0.0, 0.0, 0.0", points);
}

// The aspect-space centre of every texel, row by row from the bottom.
std::vector<V2> TexelCentres(const LightSettings& s) {
    // The order must match y * kW + x, since the tests index the results that way. With an aspect
    // of 1.4, texel (0, 0) gives (0.5 / 16 * 1.4, 0.5 / 12), about (0.044, 0.042).
    std::vector<V2> out;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            out.push_back({(static_cast<float>(x) + 0.5f) / kW * s.aspect,
                           (static_cast<float>(y) + 0.5f) / kH});
    return out;
}

// The refraction gradient at every texel, from the library on the GPU.
std::vector<Vec4> RefractionGradients(const LightSettings& s) {
    std::vector<Vec4> points;
    // The third noise coordinate is time, so the field drifts: at 2.3 s it is 2.3 * 0.22 = 0.506.
    // These factors must match the shader's own.
    for (V2 p : TexelCentres(s)) points.push_back({p.x * 3.2f, p.y * 3.2f, s.time * 0.22f, 0.0f});
    return Gradients(points);
}

class LightPass : public passtest::PassTest {
protected:
    testgl::FloatImage Render(const LightSettings& s) {
        fx::ShaderProgram& p = Build(silkrun::kLightFragmentGLSL, "silkrun_light");
        return testgl::RenderFullscreen(p, kW, kH, [&] {
            p.SetFloat("uAspect", s.aspect);
            p.SetFloat("uTime", s.time);
            p.SetFloat("uCaus", s.caus);
            p.SetFloat("uCausScale", s.causScale);
            p.SetFloat("uWrap", s.wrap);
        });
    }
};

TEST_F(LightPass, BelowBothThresholdsOnlyTheGradientIsWritten) {
    LightSettings s;
    // The gradient depends on aspect and time alone, so one evaluation serves both levels below.
    const std::vector<Vec4> g = RefractionGradients(s);
    ASSERT_EQ(g.size(), static_cast<std::size_t>(kW * kH));
    // 0.001 is above zero yet must still leave both light channels off.
    for (float level : {0.0f, 0.001f}) {
        s.caus = level;
        s.wrap = level;
        const testgl::FloatImage image = Render(s);
        float largest = 0.0f;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Vec4 t = image.at(x, y);
                const Vec4& want = g[static_cast<std::size_t>(y * kW + x)];
                // Tracks the strongest gradient seen; without the check on it after the loop, a
                // pass writing zeros could agree with a field of zeros.
                largest = std::max(largest, std::fabs(t[0]) + std::fabs(t[1]));
                ASSERT_NEAR(t[0], want[0], 1e-3f) << x << "," << y;
                ASSERT_NEAR(t[1], want[1], 1e-3f) << x << "," << y;
                // Compared exactly, because a layer that is off must add nothing at all, not
                // merely little.
                ASSERT_EQ(t[2], 0.0f);
                ASSERT_EQ(t[3], 0.0f);
            }
        EXPECT_GT(largest, 0.5f);
    }
}

TEST_F(LightPass, GradientIsTheSameWhateverElseIsOn) {
    LightSettings s;
    const testgl::FloatImage plain = Render(s);
    s.caus = 1.0f;
    s.wrap = 1.0f;
    s.causScale = 1.0f;
    const testgl::FloatImage lit = Render(s);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // No tolerance here: turning on the other layers may not disturb even the last bit of
            // the gradient.
            ASSERT_EQ(lit.at(x, y)[0], plain.at(x, y)[0]);
            ASSERT_EQ(lit.at(x, y)[1], plain.at(x, y)[1]);
        }
}

// Wrap glints are two ridged noise layers: thin bright lines where the noise
// crosses zero, between 0 and 0.9 + 0.6.
TEST_F(LightPass, WrapGlintsAreRidgedNoise) {
    LightSettings s;
    // The strength does not appear in the expected value below: it only has to be high enough to
    // switch the layer on.
    s.wrap = 0.8f;
    const std::vector<V2> centres = TexelCentres(s);
    const std::vector<Vec4> g = RefractionGradients(s);
    std::vector<Vec4> first;
    std::vector<Vec4> second;
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const V2 p = centres[i];
        // The refraction gradient pushes the two layers opposite ways, and the second also has a
        // time offset of 3.
        first.push_back(
            {p.x * 9.0f + g[i][0] * 0.6f, p.y * 9.0f + g[i][1] * 0.6f, s.time * 0.35f, 0.0f});
        second.push_back(
            {p.x * 21.0f - g[i][0], p.y * 21.0f - g[i][1], s.time * 0.5f + 3.0f, 0.0f});
    }
    const std::vector<Vec4> n1 = Noise(first);
    const std::vector<Vec4> n2 = Noise(second);
    const testgl::FloatImage image = Render(s);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * kW + x);
            // The ridge is 1 where the noise is zero, and the powers narrow it to a line. For
            // noise of 0.1 in both layers, 0.9 to the 14th is about 0.229 and to the 22nd about
            // 0.098, giving 0.206 + 0.059 = 0.265.
            const float r1 = 1.0f - std::fabs(n1[i][0]);
            const float r2 = 1.0f - std::fabs(n2[i][0]);
            const float wg = std::pow(r1, 14.0f) * 0.9f + std::pow(r2, 22.0f) * 0.6f;
            const Vec4 t = image.at(x, y);
            ASSERT_EQ(t[2], 0.0f);
            ASSERT_GT(t[3], 0.0f);
            ASSERT_LE(t[3], 1.5f);
            // The slack grows with the value, from 0.002 in the dark to 0.005 at the peak of 1.5.
            ASSERT_NEAR(t[3], wg, 2e-3f * (1.0f + wg)) << x << "," << y;
        }
}

// The cellular layers: (F1, F2) over the 3 x 3 cells around p, with the
// cells' hashes from the GPU keyed by their lattice point.
struct Cellular {
    // Questions are collected first so that a single GPU evaluation can answer them; Distances may
    // run only once hashes is filled.
    std::vector<Vec4> lattice;  // hash22 arguments asked for
    std::vector<Vec4> hashes;   // and the answers, in the same order

    // Appends nine lattice points. For p = (2.3, 4.7) they run from (1, 3) to (3, 5), with x
    // changing fastest.
    void Ask(V2 p) {
        const float ix = std::floor(p.x);
        const float iy = std::floor(p.y);
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
                lattice.push_back(
                    {ix + static_cast<float>(i), iy + static_cast<float>(j), 0.0f, 0.0f});
    }

    // Distances to the nearest and second-nearest feature points, reading the
    // hashes in the order Ask stored them from position next.
    V2 Distances(V2 p, float t, std::size_t& next) const {
        const V2 fp{p.x - std::floor(p.x), p.y - std::floor(p.y)};
        // No squared distance here reaches 8: each component of r stays within 1.92, so the sum is
        // at most about 7.37, and both starting values are replaced.
        float f1 = 8.0f;
        float f2 = 8.0f;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                // Each call moves next on by nine, so calls must follow the order of the Ask calls
                // exactly.
                const Vec4& h = hashes[next++];
                // The point circles inside its own cell, between 0.08 and 0.92 on each axis. Each
                // hash component sets the phase of one axis and the speed of the other.
                const V2 o{0.5f + 0.42f * std::sin(t * (0.55f + 0.8f * h[1]) + 6.2831f * h[0]),
                           0.5f + 0.42f * std::sin(t * (0.55f + 0.8f * h[0]) + 6.2831f * h[1])};
                const V2 r = V2{static_cast<float>(i), static_cast<float>(j)} + o - fp;
                const float d = passtest::Dot(r, r);
                // The old nearest must move to f2 before it is overwritten. Squares 0.5, 0.2, 0.3
                // leave f1 = 0.2 and f2 = 0.3.
                if (d < f1) {
                    f2 = f1;
                    f1 = d;
                } else if (d < f2) {
                    f2 = d;
                }
            }
        return {std::sqrt(f1), std::sqrt(f2)};
    }
};

// Within a thousandth of a lattice line the GPU and CPU may pick different cells.
bool NearLatticeLine(V2 p) {
    const float fx = p.x - std::floor(p.x);
    const float fy = p.y - std::floor(p.y);
    return std::min({fx, 1.0f - fx, fy, 1.0f - fy}) < 1e-3f;
}

TEST_F(LightPass, CausticsAreBrightOnCellBordersWithGlitter) {
    // The two ends of the range give cell scales of 3 and 25, and glitter scales of 40 and 100.
    for (float causScale : {0.0f, 1.0f}) {
        LightSettings s;
        s.caus = 0.7f;
        s.causScale = causScale;
        const std::vector<V2> centres = TexelCentres(s);
        const std::vector<Vec4> g = RefractionGradients(s);
        const float scale = 3.0f + causScale * 22.0f;
        const float t = s.time * 0.65f;

        std::vector<Vec4> warpAt;
        for (V2 p : centres)
            warpAt.push_back({p.x * scale * 0.33f, p.y * scale * 0.33f, t * 0.12f, 0.0f});
        const std::vector<Vec4> warp = Gradients(warpAt);

        Cellular cells;
        std::vector<V2> a;
        std::vector<V2> b;
        std::vector<Vec4> glitter1;
        std::vector<Vec4> glitter2;
        const float gs = 40.0f + causScale * 60.0f;
        for (std::size_t i = 0; i < centres.size(); ++i) {
            const V2 p = centres[i] * scale + V2{warp[i][0], warp[i][1]} * 0.32f;
            a.push_back(p);
            // The second layer is a finer, shifted copy of the warped point; it also runs 1.27
            // times faster when its distances are taken below.
            b.push_back(p * 1.63f + V2{3.1f, 1.7f});
            // Layer a asks before layer b at each texel, and the checking loop has to read them
            // back in that order.
            cells.Ask(a.back());
            cells.Ask(b.back());
            const V2 c = centres[i];
            glitter1.push_back(
                {c.x * gs + g[i][0] * 2.0f, c.y * gs + g[i][1] * 2.0f, s.time * 0.9f, 0.0f});
            glitter2.push_back(
                {c.x * gs * 1.7f - 3.1f, c.y * gs * 1.7f - 3.1f, s.time * 1.3f + 5.0f, 0.0f});
        }
        // Answers 192 * 18 = 3456 questions in one go.
        cells.hashes = testgl::EvalGLSL("hash22(P.xy), 0.0, 0.0", cells.lattice);
        const std::vector<Vec4> n1 = Noise(glitter1);
        const std::vector<Vec4> n2 = Noise(glitter2);

        const testgl::FloatImage image = Render(s);
        std::size_t next = 0;
        int checked = 0;
        float brightest = 0.0f;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * kW + x);
                // Both calls come before the skip below, so that a skipped texel still uses up its
                // 18 hashes and the following ones stay aligned.
                const V2 fa = cells.Distances(a[i], t, next);
                const V2 fb = cells.Distances(b[i], t * 1.27f, next);
                // On a cell border the two nearest points are equally far, so the exponent is zero
                // and the layer peaks. A gap of 0.1 already cuts the first layer to exp(-1.1),
                // about 0.33.
                const float c =
                    std::exp(-(fa.y - fa.x) * 11.0f) + 0.7f * std::exp(-(fb.y - fb.x) * 13.0f);
                const float ca = c * c * 0.6f;
                // Negative noise adds no glitter, and the high powers leave only sparks: noise of
                // 0.5 in both layers gives about 0.084.
                float glit = std::pow(std::max(n1[i][0], 0.0f), 7.0f) * 9.0f +
                             std::pow(std::max(n2[i][0], 0.0f), 9.0f) * 7.0f;
                glit *= 0.4f + ca * 2.0f;
                const float cl = ca + glit * 0.18f;
                const Vec4 got = image.at(x, y);
                ASSERT_EQ(got[3], 0.0f);
                ASSERT_GT(got[2], 0.0f);
                brightest = std::max(brightest, got[2]);
                if (NearLatticeLine(a[i]) || NearLatticeLine(b[i])) continue;
                ASSERT_NEAR(got[2], cl, 2e-3f * (1.0f + cl))
                    << causScale << " at " << x << "," << y;
                ASSERT_LE(ca, 0.6f * 1.7f * 1.7f);
                ++checked;
            }
        // Keeps the skipping honest: more than 144 of the 192 texels must really have been
        // compared.
        EXPECT_GT(checked, kW * kH * 3 / 4);
        EXPECT_GT(brightest, 0.3f);
    }
}

}  // namespace
