// The strand ribbon's shading against closed forms evaluated on the CPU. A
// stand-in vertex stage hands the real fragment stage chosen inputs: a
// rectangle across which the ribbon position runs from beyond one edge to
// beyond the other, and along which tk runs from root to tip. A stand-in
// fragment stage shows what the real vertex stage hands on: the half-width and
// the opacity at each point along a strand.

#include "pass_fixture.h"
#include "shaders/strand.glsl.h"

namespace {

using passtest::Clamp;
using passtest::Fract;
using passtest::Mix;
using passtest::Smoothstep;
using testgl::Vec4;

// The fragment stage's inputs, each from a uniform: vCross.x from uCrossEnds
// at the left edge to the right edge, vCross.y from 0 at the bottom to 1 at the top.
constexpr const char* kChosenInputsVertex = R"GLSL(#version 410 core
uniform vec2 uCrossEnds;
uniform vec2 uHereUV;
uniform vec2 uRootUV;
uniform vec2 uTangent;
uniform float uRibbonAlpha;
uniform float uStrandHash;
uniform float uClumpHash;

out vec2 vCross;
out vec2 vUV;
out vec2 vRootUV;
out vec2 vTan;
out float vAlpha;
flat out float vHash;
flat out float vClump;

void main()
{
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vCross = vec2(mix(uCrossEnds.x, uCrossEnds.y, corner.x), corner.y);
    vUV = uHereUV;
    vRootUV = uRootUV;
    vTan = uTangent;
    vAlpha = uRibbonAlpha;
    vHash = uStrandHash;
    vClump = uClumpHash;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)GLSL";

// What the vertex stage hands on, as a colour.
constexpr const char* kShowVaryingsFragment = R"GLSL(#version 410 core
in vec2 vCross;
in float vAlpha;
out vec4 fragColor;

void main()
{
    fragColor = vec4(vCross, vAlpha, 1.0);
}
)GLSL";

struct Rgb {
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

Rgb operator*(Rgb c, float s) { return {c.r * s, c.g * s, c.b * s}; }
Rgb operator+(Rgb c, float s) { return {c.r + s, c.g + s, c.b + s}; }
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb Blend(Rgb a, Rgb b, float t) { return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)}; }

// One set of chosen inputs and uniforms.
struct Shading {
    int palette = 7;
    bool dark = false;  // every strand dark (uDark 1) or none (uDark 0)
    float shine = 0.0f;
    Rgb custom{1.0f, 1.0f, 1.0f};
    float hash = 0.3f;
    passtest::V2 tangent{1.0f, 0.0f};
    float alpha = 1.0f;
    float time = 0.7f;
    float followCol = 0.25f;
};

// The picture: under the strand and at its root, straight colours kept half
// transparent in the texture, so the stage must unpremultiply them.
constexpr Rgb kHere{0.6f, 0.3f, 0.15f};
constexpr Rgb kRoot{0.1f, 0.5f, 0.8f};
constexpr float kPictureAlpha = 0.5f;

constexpr int kW = 64;
constexpr int kH = 40;
constexpr float kCrossEnd = 1.3f;  // past the edge and into the anti-aliasing margin

// The light's half vector seen in the picture plane: the highlight is strongest
// on strands running across it, as on a cylinder lit from the upper left.
passtest::V2 HighlightAxis() {
    const float x = -0.35f, y = 0.55f, z = 1.75f;
    const float n = std::sqrt(x * x + y * y + z * z);
    return {x / n, y / n};
}

// The twist angle of the flat ribbon at tk, per strand and in time.
float TwistFacing(const Shading& s, float tk) {
    const float turns = Fract(s.hash * 5.3f);
    const float phase = Fract(s.hash * 17.9f);
    const float angle = tk * (5.0f + 9.0f * turns) + 6.283f * phase + s.time * (0.4f + turns);
    return std::fabs(std::cos(angle));
}

// Fibres: a gentle ripple, 10 % either way, across times along the ribbon.
float Fibres(const Shading& s, float across, float tk) {
    const float turns = Fract(s.hash * 5.3f);
    const float phase = Fract(s.hash * 17.9f);
    const float acrossWave = std::sin(across * (7.0f + 6.0f * turns) + 20.0f * phase);
    const float alongWave = std::sin(tk * (40.0f + 30.0f * phase) + 9.0f * turns);
    return 1.0f + 0.1f * (acrossWave * alongWave - 1.0f);
}

Rgb BaseColour(const Shading& s) {
    const Rgb picture = Blend(kHere, kRoot, s.followCol);
    const float spread = Fract(s.hash * 7.31f);
    const float var = 0.62f + 0.76f * spread;
    const Rgb blonde = Rgb{0.86f, 0.71f, 0.53f} * var;
    const Rgb straw = Rgb{0.70f, 0.62f, 0.53f} * (0.75f + 0.35f * spread);
    switch (s.palette) {
        case 0: return s.dark ? Rgb{0.03f, 0.025f, 0.02f} : Blend(picture * 1.05f + 0.03f, straw, 0.6f);
        case 1: return s.dark ? picture * 0.22f : picture * 1.18f + 0.03f;
        case 2: return blonde;
        case 3: return Rgb{0.02f, 0.02f, 0.02f} + picture * 0.05f;
        case 4: return s.dark ? Rgb{0.02f, 0.02f, 0.02f} : blonde;
        case 5: return s.dark ? Rgb{0.09f, 0.02f, 0.01f} : Rgb{0.80f, 0.36f, 0.15f} * var;
        case 6: return s.dark ? Rgb{0.12f, 0.12f, 0.12f} : Rgb{0.86f, 0.89f, 0.93f} * var;
        default: return s.dark ? s.custom * 0.15f : s.custom * var;
    }
}

// The premultiplied colour at a ribbon position across (-1 and 1 at the
// edges) and tk along; alpha 0 where the stage writes nothing.
Vec4 Expected(const Shading& s, float across, float tk) {
    const float ramp = std::max(2.0f * kCrossEnd / kW, 1e-3f);  // one pixel's step across
    const float coverage = 1.0f - Smoothstep(1.0f - ramp, 1.0f + ramp, std::fabs(across));
    const float a = coverage * s.alpha;
    if (a <= 0.002f) return {0.0f, 0.0f, 0.0f, 0.0f};

    const float x = Clamp(across, -1.0f, 1.0f);
    const float face = TwistFacing(s, tk);
    const float cutEdge = Smoothstep(0.6f, 0.95f, std::fabs(x));
    const float body = (0.78f + 0.22f * face) * Fibres(s, x, tk) * (1.0f - 0.5f * cutEdge);

    const passtest::V2 h = HighlightAxis();
    const float along = passtest::Dot(s.tangent, h);
    const float across2 = 1.0f - along * along;  // squared sine between strand and axis
    const float k = std::pow(across2, 12.0f);
    const float sheen = std::pow(face, 6.0f) * (0.15f + 0.25f * k) + 0.9f * k * std::pow(face, 40.0f);
    const float wetLine = std::pow(1.0f - std::fabs(x), 6.0f) * (0.35f + 0.65f * k);
    const float highlight = s.dark ? 0.75f * wetLine + 0.3f * sheen : 0.7f * sheen;

    const Rgb col = BaseColour(s) * body + Rgb{1.0f, 0.98f, 0.95f} * (highlight * s.shine);
    return {Clamp(col.r, 0.0f, 1.0f) * a, Clamp(col.g, 0.0f, 1.0f) * a,
            Clamp(col.b, 0.0f, 1.0f) * a, a};
}

class StrandShading : public passtest::PassTest {
protected:
    testgl::FloatImage Draw(const Shading& s) {
        fx::ShaderProgram& p =
            Build(silkrun::kStrandFragmentGLSL, "silkrun_strand", kChosenInputsVertex);
        // Left texel: the picture under the strand; right texel: at its root.
        const GLuint picture = Texture(
            2, 1,
            {kHere.r * kPictureAlpha, kHere.g * kPictureAlpha, kHere.b * kPictureAlpha,
             kPictureAlpha, kRoot.r * kPictureAlpha, kRoot.g * kPictureAlpha,
             kRoot.b * kPictureAlpha, kPictureAlpha});
        return DrawStrips(
            p, kW, kH, 2, 1,
            [&] {
                Bind(0, picture);
                p.SetInt("uIn", 0);
                p.SetVec2("uMaxUV", 1.0f, 1.0f);
                p.SetVec2("uCrossEnds", -kCrossEnd, kCrossEnd);
                p.SetVec2("uHereUV", 0.25f, 0.5f);
                p.SetVec2("uRootUV", 0.75f, 0.5f);
                p.SetVec2("uTangent", s.tangent.x, s.tangent.y);
                p.SetFloat("uRibbonAlpha", s.alpha);
                p.SetFloat("uStrandHash", s.hash);
                p.SetFloat("uClumpHash", 0.5f);
                p.SetInt("uPalette", s.palette);
                p.SetVec3("uCustom", s.custom.r, s.custom.g, s.custom.b);
                p.SetFloat("uDark", s.dark ? 1.0f : 0.0f);
                p.SetFloat("uShine", s.shine);
                p.SetFloat("uFollowCol", s.followCol);
                p.SetFloat("uTime", s.time);
            },
            false);
    }
};

struct ShadingCase {
    const char* term;  // what the case isolates
    Shading s;
};

// Strands running across the highlight axis catch it fully, strands along it
// about a fifth; custom black leaves only the highlight.
const passtest::V2 kAcrossLight = passtest::Normalize({0.55f, 0.35f});
const passtest::V2 kAlongLight = passtest::Normalize({-0.35f, 0.55f});

ShadingCase Case(const char* term, Shading s) { return {term, s}; }

Shading With(Shading s, void (*change)(Shading&)) {
    change(s);
    return s;
}

TEST_F(StrandShading, MatchesTheClosedForms) {
    std::vector<ShadingCase> cases = {
        // No shine, white custom base: twist facing, fibres and cut edges alone.
        Case("body", Shading{}),
        Case("body, other strand and time", With(Shading{}, [](Shading& s) {
                 s.hash = 0.77f;
                 s.time = 3.1f;
             })),
        Case("sheen across the light", With(Shading{}, [](Shading& s) {
                 s.custom = {};
                 s.shine = 1.0f;
                 s.tangent = kAcrossLight;
             })),
        Case("sheen along the light", With(Shading{}, [](Shading& s) {
                 s.custom = {};
                 s.shine = 1.0f;
                 s.tangent = kAlongLight;
             })),
        Case("wet line across the light", With(Shading{}, [](Shading& s) {
                 s.custom = {};
                 s.dark = true;
                 s.shine = 1.0f;
                 s.tangent = kAcrossLight;
             })),
        Case("wet line along the light", With(Shading{}, [](Shading& s) {
                 s.custom = {};
                 s.dark = true;
                 s.shine = 1.0f;
                 s.tangent = kAlongLight;
                 s.hash = 0.52f;
             })),
        Case("strong shine clamps", With(Shading{}, [](Shading& s) {
                 s.shine = 3.0f;
                 s.dark = true;
                 s.tangent = kAcrossLight;
             })),
        Case("thin faint ribbon", With(Shading{}, [](Shading& s) {
                 s.alpha = 0.05f;
                 s.shine = 0.65f;
             })),
    };
    // Each palette, light and dark, with the picture colour mixed from the root.
    for (int palette = 0; palette <= 8; ++palette)
        for (bool dark : {false, true}) {
            Shading s;
            s.palette = palette;
            s.dark = dark;
            s.shine = 0.65f;
            s.custom = {0.9f, 0.55f, 0.85f};
            s.hash = 0.41f;
            s.tangent = passtest::Normalize({0.3f, -1.0f});
            cases.push_back(Case("palette", s));
        }

    // llvmpipe's sin, cos and pow against the C library's, in float: they
    // agree to about 2e-6.
    constexpr float kTolerance = 2e-5f;
    for (const ShadingCase& c : cases) {
        const testgl::FloatImage image = Draw(c.s);
        int written = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const float across = -kCrossEnd + 2.0f * kCrossEnd * (static_cast<float>(x) + 0.5f) / kW;
                const float tk = (static_cast<float>(y) + 0.5f) / kH;
                const Vec4 want = Expected(c.s, across, tk);
                const Vec4 got = image.at(x, y);
                if (want[3] > 0.0f) ++written;
                for (int ch = 0; ch < 4; ++ch) {
                    const float d = std::fabs(got[ch] - want[ch]);
                    ASSERT_LE(d, kTolerance) << c.term << " palette " << c.s.palette << " dark "
                                        << c.s.dark << " at across " << across << ", tk " << tk
                                        << " channel " << ch;
                }
            }
        EXPECT_GT(written, kW * kH / 2) << c.term;
    }
}

// The vertex stage: a straight strand's half-width at each point carries the
// per-strand factor, the taper toward the tip and the twist's breathing, and
// a strand thinner than 0.8 pixels is drawn 0.8 wide with its opacity cut.
TEST_F(StrandShading, HalfWidthAndOpacityAlongTheStrand) {
    struct Case {
        float widthPx, hash, time, fade;
    };
    const Case cases[] = {{4.0f, 0.3f, 0.7f, 1.0f}, {3.0f, 0.83f, 2.9f, 0.6f},
                          {0.5f, 0.12f, 1.3f, 0.9f}};
    constexpr int kPoints = 12;
    constexpr int kWidth = 64;
    constexpr int kHeight = 40;
    constexpr float kRow = 20.0f;  // the strand runs along this pixel edge
    constexpr float kOpacity = 0.8f;
    for (const Case& c : cases) {
        fx::ShaderProgram& p =
            Build(kShowVaryingsFragment, "strand_varyings", silkrun::kStrandVertexGLSL);
        // Points at pixel centres 5 pixels apart, in aspect space (aspect 1.6).
        const float aspect = static_cast<float>(kWidth) / kHeight;
        std::vector<float> sim;
        for (int i = 0; i < kPoints; ++i)
            sim.insert(sim.end(), {(4.5f + 5.0f * static_cast<float>(i)) * aspect / kWidth, kRow / kHeight, c.hash,
                                   c.fade});
        const GLuint simTexture = Texture(kPoints, 1, sim);
        const testgl::FloatImage image = DrawStrips(
            p, kWidth, kHeight, kPoints, 1,
            [&] {
                Bind(1, simTexture);
                p.SetInt("uSim", 1);
                p.SetInt("uK", kPoints);
                p.SetFloat("uAspect", aspect);
                p.SetFloat("uWidthPx", c.widthPx);
                p.SetVec2("uRes", static_cast<float>(kWidth), static_cast<float>(kHeight));
                p.SetFloat("uOpacity", kOpacity);
                p.SetFloat("uTime", c.time);
                p.SetFloat("uClumpSize", 2.0f);
            },
            false);
        // The tip's column is the strip's right-hand end, which owns no pixel centres.
        for (int i = 0; i + 1 < kPoints; ++i) {
            const float tk = static_cast<float>(i) / (kPoints - 1);
            Shading s;
            s.hash = c.hash;
            s.time = c.time;
            const float perStrand = 0.5f + Fract(c.hash * 13.7f);
            const float taper = 1.0f - 0.3f * tk * tk;
            const float breathing = 0.7f + 0.3f * TwistFacing(s, tk);
            const float w = c.widthPx * perStrand * taper * breathing;
            const float drawn = std::max(w, 0.8f);
            const float alpha = c.fade * kOpacity * std::min(1.0f, w / 0.8f);
            // The pixel centre half a pixel above the centre line: the ribbon
            // position runs linearly across, so it reads 0.5 / half-width.
            const Vec4 t = image.at(4 + 5 * i, static_cast<int>(kRow));
            ASSERT_GT(t[3], 0.5f) << "point " << i;
            EXPECT_NEAR(0.5f / t[0], drawn, 1e-3f * drawn) << "half-width at point " << i;
            EXPECT_NEAR(t[1], tk, 1e-5f) << "tk at point " << i;
            EXPECT_NEAR(t[2], alpha, 1e-5f) << "opacity at point " << i;
        }
    }
}

}  // namespace
