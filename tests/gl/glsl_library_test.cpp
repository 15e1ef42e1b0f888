// The shared GLSL library evaluated on the driver: hash ranges and formulas,
// alpha edge values, octave counts, gradient and simplex noise, colour helpers,
// the matte modes and the fullscreen triangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "shaders/fullscreen_vertex.glsl.h"
#include "support/gl_test_environment.h"
#include "support/gpu_image.h"

namespace {

using testgl::EvalGLSL;
using testgl::Vec4;

// A fixed, portable sequence so that failures can be reproduced.
class Points {
public:
    // The seed fixes the whole sequence. Braced initialisers evaluate left to right, so the calls
    // that build one Vec4 draw its components in a defined order and a failing point index names
    // the same point on every run.
    explicit Points(std::uint32_t seed) : state_(seed) {}
    float Uniform(float lo, float hi) {
        // The unsigned state wraps modulo 2^32, which is well defined and part of the generator.
        state_ = state_ * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly. Dividing by 2^24 gives a
        // fraction from 0 up to but not including 1, which is then stretched over lo to hi.
        return lo + (hi - lo) * static_cast<float>(state_ >> 8) / 16777216.0f;
    }
    // On a grid of 1/1024, so that p ± a power-of-two step is exact in float.
    float Grid(float lo, float hi) { return std::round(Uniform(lo, hi) * 1024.0f) / 1024.0f; }

private:
    std::uint32_t state_;
};

class GLSLLibrary : public testgl::GLTest {};

// ---- hashes ----

TEST_F(GLSLLibrary, Hash11OfZeroIsZero) {
    // The expression text supplies the four components of one result, so shorter expressions are
    // padded with 0.0. P is the input point, and the results line up with the points by index.
    const std::vector<Vec4> out = EvalGLSL("hash11(P.x), 0.0, 0.0, 0.0", {{0, 0, 0, 0}});
    ASSERT_EQ(out.size(), 1u);
    // Exact equality holds because a zero input stays zero through the products and the final
    // fract.
    EXPECT_EQ(out[0][0], 0.0f);
}

// The interval is half open: 0 is allowed and 1 is not. Each expression packs several hashes so
// that their component counts add up to four, for example 1 + 1 + 2 in the second one.
TEST_F(GLSLLibrary, EveryHashStaysInTheUnitInterval) {
    // Integers, fractions, negatives and large values: lattice corners are
    // hashed at integers, and pixel coordinates run into the thousands.
    std::vector<Vec4> points;
    // The first 81 points are a regular sweep that includes the origin and whole numbers; the 200
    // random ones add magnitudes up to 1e5 in w and 3000 in y.
    Points rng(7);
    for (int i = -40; i <= 40; ++i)
        points.push_back({float(i), float(-i) * 0.5f, float(i) * 37.0f, float(i) * 0.125f});
    for (int i = 0; i < 200; ++i)
        points.push_back({rng.Uniform(-10, 10), rng.Uniform(-3000, 3000), rng.Uniform(0, 1),
                          rng.Uniform(-1e5f, 1e5f)});
    const char* const hashes[] = {
        "hash11(P.x), hash11(P.y), hash11(P.z), hash11(P.w)",
        "hash12(P.xy), hash12(P.zw), hash22(P.xw)",
        "hash32(P.yz), hash13(P.xyw)",
    };
    for (const char* expression : hashes) {
        const std::vector<Vec4> out = EvalGLSL(expression, points);
        ASSERT_EQ(out.size(), points.size());
        // The check is written as two comparisons, so a NaN fails it too. It asserts, so the first
        // bad value ends the test instead of printing hundreds of lines.
        for (std::size_t i = 0; i < out.size(); ++i)
            for (float v : out[i])
                ASSERT_TRUE(v >= 0.0f && v < 1.0f) << expression << " at point " << i << ": " << v;
    }
}

// Built on floor, so negative input also lands at or above zero: -2.25 gives 0.75. GLSL's fract is
// defined the same way.
float Fract(float x) { return x - std::floor(x); }

// The hash formulas in single precision, as the shaders run them.
struct F3 {
    float x, y, z;
};

F3 Fract3(F3 v) { return {Fract(v.x), Fract(v.y), Fract(v.z)}; }

// t + dot(t, s + bias), with s a swizzle of t.
F3 AddDot(F3 t, F3 s, float bias) {
    // One scalar is computed and added to all three components. It has to be finished before any
    // component changes, since it reads all of them.
    const float d = t.x * (s.x + bias) + t.y * (s.y + bias) + t.z * (s.z + bias);
    return {t.x + d, t.y + d, t.z + d};
}

// For p = 10: 1.031 leaves 0.031, times 33.361 gives about 1.034, and twice its square is about
// 2.139, so the result is about 0.139.
float Hash11(float p) {
    float q = Fract(0.1031f * p);
    q = q * (q + 33.33f);
    q = q * (q + q);
    return Fract(q);
}

// The seed repeats x in its third component, and the swizzle passed to AddDot is yzx. The order
// matters: another swizzle gives a different hash.
float Hash12(float x, float y) {
    F3 t = Fract3({x * 0.1031f, y * 0.1031f, x * 0.1031f});
    t = AddDot(t, {t.y, t.z, t.x}, 33.33f);
    return Fract((t.x + t.y) * t.z);
}

// Shared by the two-input hashes with several outputs. The three factors differ slightly, so the
// first and third components differ although both come from x.
F3 Hash22And32Seed(float x, float y) { return Fract3({x * 0.1031f, y * 0.1030f, x * 0.0973f}); }

Vec4 Hash22(float x, float y) {
    F3 t = Hash22And32Seed(x, y);
    t = AddDot(t, {t.y, t.z, t.x}, 33.33f);
    return {Fract((t.x + t.y) * t.z), Fract((t.x + t.z) * t.y), 0, 0};
}

// Starts from the same seed as Hash22 but mixes with the swizzle yxz instead of yzx, so its first
// two outputs are not those of Hash22.
Vec4 Hash32(float x, float y) {
    F3 t = Hash22And32Seed(x, y);
    t = AddDot(t, {t.y, t.x, t.z}, 33.33f);
    return {Fract((t.x + t.y) * t.z), Fract((t.x + t.z) * t.y), Fract((t.y + t.z) * t.x), 0};
}

// Differs from Hash12 in more than its third input: the swizzle is zyx and the bias is 31.32, not
// 33.33.
float Hash13(float x, float y, float z) {
    F3 t = Fract3({x * 0.1031f, y * 0.1031f, z * 0.1031f});
    t = AddDot(t, {t.z, t.y, t.x}, 31.32f);
    return Fract((t.x + t.y) * t.z);
}

// Distance on the unit circle: a hash near 0 and one near 1 differ little.
float WrappedDistance(float a, float b) {
    // For 0.001 and 0.999 the plain difference is 0.998, and the wrapped one is 0.002. The result
    // cannot exceed 0.5.
    const float d = std::fabs(Fract(a) - Fract(b));
    return std::min(d, 1.0f - d);
}

TEST_F(GLSLLibrary, HashesFollowTheirFormulas) {
    // The last multiply works on numbers near 2e4, where one rounding step of
    // the driver (which may fuse a multiply and an add) is 0.002: llvmpipe
    // differs by up to 0.006. A changed constant or swizzle moves the values by
    // about a quarter on average, at nearly every point.
    Points rng(3);
    std::vector<Vec4> points;
    // Coordinates stay within 30 of zero because the rounding error of the first product grows
    // with the coordinate and the later multiplies enlarge it. Much larger inputs would need a
    // wider tolerance.
    for (int i = 0; i < 200; ++i)
        points.push_back({rng.Uniform(-30, 30), rng.Uniform(-30, 30), rng.Uniform(-30, 30), 0});
    const std::vector<Vec4> first = EvalGLSL("hash11(P.x), hash12(P.xy), hash22(P.xy)", points);
    const std::vector<Vec4> second = EvalGLSL("hash32(P.xy), hash13(P.xyz)", points);
    ASSERT_EQ(first.size(), points.size());
    ASSERT_EQ(second.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float x = points[i][0], y = points[i][1], z = points[i][2];
        const Vec4 h22 = Hash22(x, y);
        const Vec4 h32 = Hash32(x, y);
        // The order here mirrors the components of the two expressions above and must match the
        // order of the expected values below. The last component of the second result, hash13, is
        // compared separately after the loop.
        const float got[7] = {first[i][0], first[i][1], first[i][2], first[i][3],
                              second[i][0], second[i][1], second[i][2]};
        const float want[7] = {Hash11(x), Hash12(x, y), h22[0], h22[1], h32[0], h32[1], h32[2]};
        for (int c = 0; c < 7; ++c) {
            // The comparison wraps because a tiny rounding difference just before the final fract
            // can turn a value near 1 into one near 0.
            EXPECT_LT(WrappedDistance(got[c], want[c]), 2e-2f)
                << "value " << c << " at point " << i << ": " << got[c] << " vs " << want[c];
        }
        EXPECT_LT(WrappedDistance(second[i][3], Hash13(x, y, z)), 2e-2f) << "hash13 at " << i;
    }
}

// ---- premultiplied alpha ----

struct AlphaCase {
    const char* label;
    // Handed to the expression as P, with colour already multiplied by alpha.
    Vec4 pixel;
    Vec4 expected;
};

void ExpectRows(const std::string& expression, const std::vector<AlphaCase>& rows,
                float tolerance) {
    // Evaluates all rows in one call and reports by label. The size assertion returns from this
    // helper alone; the mismatches below are non-fatal, so one run shows every failing row.
    std::vector<Vec4> points;
    for (const AlphaCase& row : rows) points.push_back(row.pixel);
    const std::vector<Vec4> out = EvalGLSL(expression, points);
    ASSERT_EQ(out.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(out[i][c], rows[i].expected[c], tolerance)
                << expression << ", " << rows[i].label << ", component " << c;
}

// The floor is 1e-5 and belongs to the zero side: alpha equal to it gives zero in all four
// components. At 2e-5 the division happens, so a colour of 1e-5 becomes 0.5 and alpha passes
// through unchanged.
TEST_F(GLSLLibrary, UnpremulDividesOnlyAboveTheAlphaFloor) {
    ExpectRows("unpremul(P)",
               {
                   {"half alpha", {0.25f, 0.5f, 0.1f, 0.5f}, {0.5f, 1.0f, 0.2f, 0.5f}},
                   {"opaque", {0.3f, 0.2f, 0.1f, 1.0f}, {0.3f, 0.2f, 0.1f, 1.0f}},
                   {"alpha at the floor", {1e-5f, 1e-5f, 1e-5f, 1e-5f}, {0, 0, 0, 0}},
                   {"alpha below the floor", {1e-6f, 0.0f, 1e-6f, 1e-6f}, {0, 0, 0, 0}},
                   {"transparent", {0.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0}},
                   {"colour without alpha", {0.7f, 0.7f, 0.7f, 0.0f}, {0, 0, 0, 0}},
                   {"just above the floor", {2e-5f, 1e-5f, 0.0f, 2e-5f}, {1.0f, 0.5f, 0.0f, 2e-5f}},
               },
               1e-6f);
}

TEST_F(GLSLLibrary, PremulOfUnpremulClampsColourAndAlpha) {
    ExpectRows("premul(unpremul(P))",
               {
                   {"valid pixel comes back", {0.2f, 0.1f, 0.05f, 0.5f}, {0.2f, 0.1f, 0.05f, 0.5f}},
                   {"colour above alpha", {0.8f, 0.2f, 0.1f, 0.5f}, {0.5f, 0.2f, 0.1f, 0.5f}},
                   {"alpha above one", {0.5f, 0.5f, 2.5f, 2.0f}, {0.25f, 0.25f, 1.0f, 1.0f}},
                   {"negative colour", {-0.2f, 0.3f, 0.0f, 0.5f}, {0.0f, 0.3f, 0.0f, 0.5f}},
                   {"nearly transparent", {0.5f, 0.5f, 0.5f, 1e-5f}, {0, 0, 0, 0}},
               },
               1e-6f);
}

// ---- fractal sums ----

// The octaves written out: weights halve from 1/2, the point is scaled by
// 2.03 and shifted each octave. Compared at 8 octaves, it also shows that the
// eighth octave is not cut off.
const char* const kOctaveSum = R"(
float octaveSum(vec2 p, int n) {
    float s = 0.0;
    float w = 0.5;
    for (int k = 0; k < n; ++k) {
        s += w * gnoise(p);
        p = p * 2.03 + vec2(17.1, 9.2);
        w *= 0.5;
    }
    return s;
}
)";

std::vector<Vec4> PlanePoints(int count) {
    // The generator is created anew with a fixed seed, so each call returns the same points, and a
    // longer list begins with the shorter one.
    Points rng(11);
    std::vector<Vec4> points;
    for (int i = 0; i < count; ++i)
        points.push_back({rng.Uniform(-20, 20), rng.Uniform(-20, 20), 0, 0});
    return points;
}

TEST_F(GLSLLibrary, FbmSumsExactlyTheRequestedOctavesUpToEight) {
    const std::vector<Vec4> points = PlanePoints(200);
    // Three of the components are differences and the last is a sum of absolute values, so the
    // expected result is zero throughout. The first writes three octaves out by hand; the third
    // relies on the octaveSum helper passed as extra declarations.
    const std::vector<Vec4> out = EvalGLSL(
        "fbm(P.xy, 3) - (0.5 * gnoise(P.xy) + 0.25 * gnoise(P.xy * 2.03 + vec2(17.1, 9.2))"
        " + 0.125 * gnoise((P.xy * 2.03 + vec2(17.1, 9.2)) * 2.03 + vec2(17.1, 9.2))),"
        " fbm(P.xy, 9) - fbm(P.xy, 8),"
        " fbm(P.xy, 8) - octaveSum(P.xy, 8),"
        " abs(fbm(P.xy, 0)) + abs(fbm(P.xy, -2))",
        points, kOctaveSum);
    ASSERT_EQ(out.size(), points.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_NEAR(out[i][0], 0.0f, 1e-6f) << "oct 3 at point " << i;
        // Exact, because a request for nine octaves must run the same eight as a request for
        // eight.
        EXPECT_EQ(out[i][1], 0.0f) << "oct 9 against 8 at point " << i;
        // The eighth octave carries a weight of 1/256, far above this tolerance, so losing it
        // shows up.
        EXPECT_NEAR(out[i][2], 0.0f, 1e-6f) << "oct 8 at point " << i;
        EXPECT_EQ(out[i][3], 0.0f) << "oct 0 and below at point " << i;
    }
}

// At a whole-number point the offset to its own corner is zero and the fade weights of the other
// corners are zero, so whatever the hashes return, the noise is exactly 0. Negative coordinates
// are included.
TEST_F(GLSLLibrary, GradientNoiseVanishesAtLatticePoints) {
    std::vector<Vec4> points;
    for (int i = -5; i <= 5; ++i) points.push_back({float(i), float(3 * i - 7), 0, 0});
    const std::vector<Vec4> out = EvalGLSL("gnoise(P.xy), fbm(P.xy, 1), 0.0, 0.0", points);
    ASSERT_EQ(out.size(), points.size());
    for (const Vec4& v : out) {
        EXPECT_EQ(v[0], 0.0f);
        EXPECT_EQ(v[1], 0.0f);
    }
}

TEST_F(GLSLLibrary, GradientNoiseFollowsItsDefinition) {
    // The corner hashes come from the driver, so only the interpolation is
    // compared: quintic fade, corner slopes 2·hash − 1, scale 1.4.
    const std::vector<Vec4> points = PlanePoints(200);
    // Two corner hashes of two components each fill one result: the lower pair of corners here and
    // the upper pair next. All three evaluations use the same points, so index i means the same
    // cell in each.
    const std::vector<Vec4> low = EvalGLSL(
        "hash22(floor(P.xy)), hash22(floor(P.xy) + vec2(1.0, 0.0))", points);
    const std::vector<Vec4> high = EvalGLSL(
        "hash22(floor(P.xy) + vec2(0.0, 1.0)), hash22(floor(P.xy) + vec2(1.0, 1.0))", points);
    const std::vector<Vec4> noise = EvalGLSL("gnoise(P.xy), 0.0, 0.0, 0.0", points);
    ASSERT_EQ(low.size(), points.size());
    ASSERT_EQ(high.size(), points.size());
    ASSERT_EQ(noise.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The position within the cell. It must be taken relative to floor, as the corners in the
        // expressions are, or negative points would be paired with the wrong corners.
        const float fx = Fract(points[i][0]), fy = Fract(points[i][1]);
        // Runs from 0 to 1 with zero slope at both ends; at 0.5 it is 0.125 · 4 = 0.5.
        auto fade = [](float f) { return f * f * f * (f * (6.0f * f - 15.0f) + 10.0f); };
        auto slope = [](float hx, float hy, float dx, float dy) {
            return (2.0f * hx - 1.0f) * dx + (2.0f * hy - 1.0f) * dy;
        };
        // Each corner's slope is applied to the offset from that corner, so the far corners use fx
        // - 1 or fy - 1. The digits in the names give the corner as x, then y.
        const float d00 = slope(low[i][0], low[i][1], fx, fy);
        const float d10 = slope(low[i][2], low[i][3], fx - 1.0f, fy);
        const float d01 = slope(high[i][0], high[i][1], fx, fy - 1.0f);
        const float d11 = slope(high[i][2], high[i][3], fx - 1.0f, fy - 1.0f);
        const float ux = fade(fx), uy = fade(fy);
        const float bottom = d00 + (d10 - d00) * ux;
        const float top = d01 + (d11 - d01) * ux;
        EXPECT_NEAR(noise[i][0], 1.4f * (bottom + (top - bottom) * uy), 1e-5f) << "point " << i;
    }
}

// ---- colour helpers ----

TEST_F(GLSLLibrary, ColourHelpersGiveTheirKnownValues) {
    struct Row {
        const char* expression;
        Vec4 expected;
    };
    // A few rows can be checked by hand. In the over row, the lower layer is weighted by 1 - 0.5,
    // so blue is 0.5 · 0.8 = 0.4. In the first hsv2rgb row, the weaker channels are 0.8 · (1 -
    // 0.5) = 0.4. Grey has no hue, and the helper is expected to report 0 for it.
    const Row rows[] = {
        {"luma(vec3(1.0, 0.0, 0.0)), luma(vec3(0.0, 1.0, 0.0)), luma(vec3(0.0, 0.0, 1.0)),"
         " luma(vec3(1.0))",
         {0.2126f, 0.7152f, 0.0722f, 1.0f}},
        {"rgb2hsv(vec3(1.0, 0.0, 0.0)), 0.0", {0.0f, 1.0f, 1.0f, 0}},
        {"rgb2hsv(vec3(0.0, 0.5, 0.0)), 0.0", {1.0f / 3.0f, 1.0f, 0.5f, 0}},
        {"rgb2hsv(vec3(0.0, 0.0, 1.0)), 0.0", {2.0f / 3.0f, 1.0f, 1.0f, 0}},
        {"rgb2hsv(vec3(1.0, 1.0, 0.0)), 0.0", {1.0f / 6.0f, 1.0f, 1.0f, 0}},
        {"rgb2hsv(vec3(0.5)), 0.0", {0.0f, 0.0f, 0.5f, 0}},
        {"hsv2rgb(vec3(2.0 / 3.0, 0.5, 0.8)), 0.0", {0.4f, 0.4f, 0.8f, 0}},
        {"hsv2rgb(rgb2hsv(vec3(0.9, 0.3, 0.6))), 0.0", {0.9f, 0.3f, 0.6f, 0}},
        {"over(vec4(0.2, 0.1, 0.0, 0.5), vec4(0.0, 0.0, 0.8, 1.0))", {0.2f, 0.1f, 0.4f, 1.0f}},
        {"median3(vec3(0.3, 0.9, 0.1)), median3(vec3(0.9, 0.1, 0.3)), median3(vec3(0.1, 0.3, 0.9)),"
         " PI",
         {0.3f, 0.3f, 0.3f, 3.14159265f}},
        {"screenBlend(vec3(0.5, 0.0, 1.0), vec3(0.5, 0.4, 0.2)), 0.0", {0.75f, 0.4f, 1.0f, 0}},
    };
    for (const Row& row : rows) {
        // The expressions are built from constants, so a single arbitrary point is enough to run
        // them.
        const std::vector<Vec4> out = EvalGLSL(row.expression, {{0, 0, 0, 0}});
        ASSERT_EQ(out.size(), 1u) << row.expression;
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(out[0][c], row.expected[c], 1e-5f) << row.expression << ", component " << c;
    }
}

// ---- simplex noise ----

const char* const kSimplexHelpers = R"(
vec3 gradientOf(vec3 p) {
    vec3 g = vec3(0.0);
    snoiseg(p, g);
    return g;
}

vec3 centralDifference(vec3 p, float h) {
    vec3 dx = vec3(h, 0.0, 0.0);
    vec3 dy = vec3(0.0, h, 0.0);
    vec3 dz = vec3(0.0, 0.0, h);
    return vec3(snoise3(p + dx) - snoise3(p - dx),
                snoise3(p + dy) - snoise3(p - dy),
                snoise3(p + dz) - snoise3(p - dz)) / (2.0 * h);
}
)";

std::vector<Vec4> SpacePoints(int count) {
    // Uses Grid instead of Uniform, because the gradient tests need p plus or minus the step to be
    // exact. Coordinates drawn without the grid would add rounding error to the difference.
    Points rng(23);
    std::vector<Vec4> points;
    for (int i = 0; i < count; ++i)
        points.push_back({rng.Grid(-12, 12), rng.Grid(-12, 12), rng.Grid(-12, 12), 0});
    return points;
}

// Points on the 1/1024 grid with a step of 1/1024: p ± h is exact, so the
// difference sees only the noise's own rounding. Over 400 points in [-12, 12]³
// llvmpipe reaches 1.8e-4 against gradients up to 5.5; larger steps lose to
// truncation (3.4e-3 at 1/128), smaller ones to float rounding (7.6e-4 at 1/4096).
constexpr const char* kStep = "(1.0 / 1024.0)";
// Nearly three times the 1.8e-4 measured for this step. It goes with the step: the errors quoted
// above for 1/128 and 1/4096 would both exceed it.
constexpr float kGradientTolerance = 5e-4f;

TEST_F(GLSLLibrary, SnoiseGradientMatchesACentralDifference) {
    const std::vector<Vec4> points = SpacePoints(400);
    const std::vector<Vec4> grad =
        EvalGLSL("gradientOf(P.xyz), snoise3(P.xyz)", points, kSimplexHelpers);
    // The step is pasted in as GLSL text, so the division by 2h runs in the shader together with
    // the noise samples.
    const std::vector<Vec4> diff =
        EvalGLSL(std::string("centralDifference(P.xyz, ") + kStep + "), 0.0", points,
                 kSimplexHelpers);
    ASSERT_EQ(grad.size(), points.size());
    ASSERT_EQ(diff.size(), points.size());
    float largest = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(grad[i][c], diff[i][c], kGradientTolerance)
                << "component " << c << " at (" << points[i][0] << ", " << points[i][1] << ", "
                << points[i][2] << ")";
            largest = std::max(largest, std::fabs(grad[i][c]));
        }
    EXPECT_GT(largest, 1.0f) << "a vanishing gradient would match trivially";
}

TEST_F(GLSLLibrary, CurlIsTheTurnedPlaneGradient) {
    const std::vector<Vec4> points = SpacePoints(400);
    // Both sides come back in one result: the curl in x and y, the reference in z and w. The
    // swizzle and the sign turn the plane gradient (a, b) into (b, -a).
    const std::vector<Vec4> out = EvalGLSL(
        std::string("curlS(P.xy, P.z), centralDifference(P.xyz, ") + kStep +
            ").yx * vec2(1.0, -1.0)",
        points, kSimplexHelpers);
    ASSERT_EQ(out.size(), points.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_NEAR(out[i][0], out[i][2], kGradientTolerance) << "x at point " << i;
        EXPECT_NEAR(out[i][1], out[i][3], kGradientTolerance) << "y at point " << i;
    }
}

// The simplex noise written out in single precision from its steps, one corner
// at a time. Its lattice constant must be 0.142857142857 rounded to float, which
// lies a little above 1/7: kept in double it lies a little below, p·q·q at the
// multiples of 49 falls just short of a whole number and the gradient index
// leaves the 7 × 7 grid.
float Mod289(float x) { return x - std::floor(x * (1.0f / 289.0f)) * 289.0f; }
// Whole numbers stay exact here as long as the product is below 2^24. Inputs reach about 580 in
// the nested calls, where 34x² is roughly 11.4 million, so the sum must be built from lattice
// indices already reduced by Mod289.
float Permute(float x) { return Mod289((34.0f * x + 10.0f) * x); }
// Equality counts as past the edge and gives 1, as in GLSL. Ties between coordinates and the fold
// of the gradient depend on this.
float Step(float edge, float x) { return x < edge ? 0.0f : 1.0f; }

float SnoiseReference(const Vec4& v) {
    // Skewing turns the simplex lattice into the unit cube grid, so floor finds the cell. The
    // inverse shift, a sixth of the index sum, brings the cell's origin back into the original
    // space.
    const float skew = (v[0] + v[1] + v[2]) / 3.0f;
    float i[3] = {std::floor(v[0] + skew), std::floor(v[1] + skew), std::floor(v[2] + skew)};
    const float unskew = (i[0] + i[1] + i[2]) / 6.0f;
    float x[4][3];
    // Uses the true lattice index. The reduction modulo 289 further down must come after this and
    // after the unskew sum, or the offsets would be wrong for points in far cells.
    for (int a = 0; a < 3; ++a) x[0][a] = v[a] - i[a] + unskew;
    // gg = step(x0.yzx, x0.xyz); i1 = min(gg, l.zxy); i2 = max(gg, l.zxy).
    const float gg[3] = {Step(x[0][1], x[0][0]), Step(x[0][2], x[0][1]), Step(x[0][0], x[0][2])};
    // Ranks the three offsets to pick the tetrahedron. For offsets (0.5, 0.25, 0.125), gg is (1,
    // 1, 0) and lzxy is (1, 0, 0), so the second corner is (1, 0, 0) and the third is (1, 1, 0): a
    // step along the largest offset, then along the next.
    const float l[3] = {1 - gg[0], 1 - gg[1], 1 - gg[2]};
    const float lzxy[3] = {l[2], l[0], l[1]};
    float corner[4][3];
    for (int a = 0; a < 3; ++a) {
        corner[0][a] = 0.0f;
        corner[1][a] = std::min(gg[a], lzxy[a]);
        corner[2][a] = std::max(gg[a], lzxy[a]);
        corner[3][a] = 1.0f;
        // Each unit step in the skewed grid comes back as that step less 1/6 on all axes. One step
        // therefore adds 1/6, two add 1/3, and three give -1 + 1/2 = -0.5.
        x[1][a] = x[0][a] - corner[1][a] + 1.0f / 6.0f;
        x[2][a] = x[0][a] - corner[2][a] + 1.0f / 3.0f;
        x[3][a] = x[0][a] - 0.5f;
        i[a] = Mod289(i[a]);
    }
    const float q = 0.142857142857f;
    const float ns[3] = {2.0f * q, 0.5f * q - 1.0f, q};
    float sum = 0.0f;
    for (int k = 0; k < 4; ++k) {
        // Hashes the corner from z inwards to x. The corner offset is added after the index was
        // reduced, which each Permute absorbs by reducing its own result.
        const float p = Permute(Permute(Permute(i[2] + corner[k][2]) + i[1] + corner[k][1]) +
                                i[0] + corner[k][0]);
        // Reduces p to 0 to 48 and splits it into a column and a row of seven. For p = 120, j is
        // 22, gx is 3 and gy is 1.
        const float j = p - 49.0f * std::floor(p * q * q);
        const float gx = std::floor(j * q);
        const float gy = std::floor(j - 7.0f * gx);
        const float bx = gx * ns[0] + ns[1];
        const float by = gy * ns[0] + ns[1];
        // The grid point is lifted onto an octahedron, where the absolute components sum to 1. For
        // p = 120, bx is -1/14 and by is -9/14, so h is 4/14 and no fold is needed.
        const float h = 1.0f - std::fabs(bx) - std::fabs(by);
        // Is -1 when h is zero or negative and zero otherwise. In the first case, x and y are
        // moved by one towards the opposite sign: for p = 0 both are -13/14, h is -12/14, and the
        // fold makes them 1/14.
        const float sh = -Step(h, 0.0f);
        float g[3] = {bx + (2.0f * std::floor(bx) + 1.0f) * sh,
                      by + (2.0f * std::floor(by) + 1.0f) * sh, h};
        const float r = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
        // A straight-line approximation of 1/sqrt(r) that avoids the root; at r = 0.7 both are
        // about 1.195. Replacing it with the exact root would no longer match the shader.
        const float norm = 1.79284291400159f - 0.85373472095314f * r;
        // The falloff reaches zero at a squared distance of 0.5. The clamp is essential: the
        // fourth power below would turn a negative value positive and let far corners contribute.
        const float m = std::max(0.5f - (x[k][0] * x[k][0] + x[k][1] * x[k][1] + x[k][2] * x[k][2]),
                                 0.0f);
        const float d = norm * (g[0] * x[k][0] + g[1] * x[k][1] + g[2] * x[k][2]);
        sum += m * m * m * m * d;
    }
    return 105.0f * sum;
}

TEST_F(GLSLLibrary, SnoiseValueFollowsItsSteps) {
    // Beyond 289 the lattice wraps. llvmpipe matches to 3e-7 everywhere, values
    // reaching 0.9; a changed constant shows at the first decimal.
    Points rng(5);
    std::vector<Vec4> points = SpacePoints(300);
    // The grid points stay within 12 of zero, so these wider ones are what exercises the reduction
    // modulo 289, including for negative indices.
    for (int i = 0; i < 100; ++i)
        points.push_back(
            {rng.Uniform(-400, 400), rng.Uniform(-400, 400), rng.Uniform(-400, 400), 0});
    const std::vector<Vec4> out = EvalGLSL("snoise3(P.xyz), 0.0, 0.0, 0.0", points);
    ASSERT_EQ(out.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float expected = SnoiseReference(points[i]);
        EXPECT_NEAR(out[i][0], expected, 1e-5f)
            << "at (" << points[i][0] << ", " << points[i][1] << ", " << points[i][2] << ")";
    }
}

TEST_F(GLSLLibrary, Snoise3IsTheValueOfSnoiseg) {
    const std::vector<Vec4> points = SpacePoints(100);
    // snoiseg writes the gradient through its second argument, so it needs a variable to write to;
    // the extra declaration provides a global one. The two values are compared exactly, not within
    // a tolerance.
    const std::vector<Vec4> out = EvalGLSL(
        "snoise3(P.xyz), snoiseg(P.xyz, dummy), 0.0, 0.0", points,
        "vec3 dummy;");
    ASSERT_EQ(out.size(), points.size());
    for (const Vec4& v : out) EXPECT_EQ(v[0], v[1]);
}

// ---- subject matte and spill ----

// thr 0.3 and soft 0.1: the luma keys ramp over 0.2 to 0.4, the screen keys
// over a channel lead of 0.3 to 0.4.
struct MatteRow {
    const char* label;
    Vec4 premultiplied;
    // The columns follow the order in which the two expressions below list the modes, with -1
    // last. Modes 0, 6 and -1 yield the pixel's alpha, and mode 5 yields 1 even for a transparent
    // pixel.
    float byMode[8];  // modes 0, 1, 2, 3, 4, 5, 6, -1
    // Set per row. Grey at the threshold sits in the middle of the ramp, where rounding in the
    // luma carries through to the matte. The row at the alpha floor needs a bound well under 1e-5,
    // the value it would show if alpha leaked through.
    float tolerance;
};

TEST_F(GLSLLibrary, MatteOfEveryModeIncludingUnknownOnes) {
    // In the green row, the straight colour is (0.1, 0.9, 0.2): luma about 0.68 and a lead of 0.7,
    // both past their ramps. Premultiplied, they would be about 0.34 and 0.35, giving partial
    // mattes.
    const std::vector<MatteRow> rows = {
        // label, premultiplied pixel, matte for modes 0, 1, 2, 3, 4, 5, 6, -1, tolerance
        {"white, half alpha", {0.5f, 0.5f, 0.5f, 0.5f},
         {0.5f, 0.5f, 0, 0.5f, 0.5f, 1, 0.5f, 0.5f}, 1e-6f},
        {"black", {0, 0, 0, 0.8f}, {0.8f, 0, 0.8f, 0.8f, 0.8f, 1, 0.8f, 0.8f}, 1e-6f},
        // Keyed on the straight colour: the premultiplied one would sit inside both ramps.
        {"green, half alpha", {0.05f, 0.45f, 0.1f, 0.5f},
         {0.5f, 0.5f, 0, 0, 0.5f, 1, 0.5f, 0.5f}, 1e-6f},
        {"blue", {0, 0, 1, 1}, {1, 0, 1, 1, 0, 1, 1, 1}, 1e-6f},
        {"transparent", {0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 0, 0}, 1e-6f},
        {"alpha at the floor", {1e-5f, 1e-5f, 1e-5f, 1e-5f}, {0, 0, 0, 0, 0, 1, 0, 0}, 1e-7f},
        {"grey at the luma threshold", {0.3f, 0.3f, 0.3f, 1},
         {1, 0.5f, 0.5f, 1, 1, 1, 1, 1}, 1e-3f},
    };
    std::vector<Vec4> points;
    for (const MatteRow& row : rows) points.push_back(row.premultiplied);
    // Eight modes need two results of four components, so component m of the row is found in the
    // first result for m below 4 and at m - 4 in the second.
    const std::vector<Vec4> low = EvalGLSL(
        "matteOf(P, 0, 0.3, 0.1), matteOf(P, 1, 0.3, 0.1), matteOf(P, 2, 0.3, 0.1),"
        " matteOf(P, 3, 0.3, 0.1)",
        points);
    const std::vector<Vec4> high = EvalGLSL(
        "matteOf(P, 4, 0.3, 0.1), matteOf(P, 5, 0.3, 0.1), matteOf(P, 6, 0.3, 0.1),"
        " matteOf(P, -1, 0.3, 0.1)",
        points);
    ASSERT_EQ(low.size(), rows.size());
    ASSERT_EQ(high.size(), rows.size());
    const int modes[8] = {0, 1, 2, 3, 4, 5, 6, -1};
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int m = 0; m < 8; ++m)
            EXPECT_NEAR(m < 4 ? low[i][m] : high[i][m - 4], rows[i].byMode[m], rows[i].tolerance)
                << rows[i].label << ", mode " << modes[m];
}

TEST_F(GLSLLibrary, DespillCapsOnlyTheKeyedChannel) {
    const std::vector<Vec4> points = {
        {0.2f, 0.9f, 0.5f, 0}, {0.3f, 0.2f, 0.8f, 0}, {0.4f, 0.4f, 0.4f, 0}, {0.6f, 0.6f, 0.1f, 0}};
    // The keyed channel is limited to the larger of the other two, not their average: green 0.9
    // beside 0.2 and 0.5 becomes 0.5. In the last point, green equals red at 0.6 and must stay.
    // The blue table below follows the same rule with blue as the keyed channel.
    const Vec4 green[] = {{0.2f, 0.5f, 0.5f, 0}, {0.3f, 0.2f, 0.8f, 0}, {0.4f, 0.4f, 0.4f, 0},
                          {0.6f, 0.6f, 0.1f, 0}};
    const Vec4 blue[] = {{0.2f, 0.9f, 0.5f, 0}, {0.3f, 0.2f, 0.3f, 0}, {0.4f, 0.4f, 0.4f, 0},
                         {0.6f, 0.6f, 0.1f, 0}};
    // The fourth component sums how far every other mode moves the colour.
    const std::string others =
        "distance(despill(P.rgb, 0), P.rgb) + distance(despill(P.rgb, 1), P.rgb)"
        " + distance(despill(P.rgb, 2), P.rgb) + distance(despill(P.rgb, 5), P.rgb)"
        " + distance(despill(P.rgb, 6), P.rgb)";
    const std::vector<Vec4> mode3 = EvalGLSL("despill(P.rgb, 3), " + others, points);
    const std::vector<Vec4> mode4 = EvalGLSL("despill(P.rgb, 4), 0.0", points);
    ASSERT_EQ(mode3.size(), points.size());
    ASSERT_EQ(mode4.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_FLOAT_EQ(mode3[i][c], green[i][c]) << "mode 3, point " << i;
            EXPECT_FLOAT_EQ(mode4[i][c], blue[i][c]) << "mode 4, point " << i;
        }
        // Distances cannot be negative, so a sum of exactly zero means that none of the listed
        // modes moved the colour.
        EXPECT_EQ(mode3[i][3], 0.0f) << "other modes, point " << i;
    }
}

// ---- the fullscreen triangle ----

int ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // Counts the replacements so that callers can assert them. The search resumes after the
    // inserted text, so a replacement that contains the search text is not matched again. The
    // search text must not be empty, since an empty one is found at every position and the loop
    // would not end.
    int count = 0;
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        ++count;
    }
    return count;
}

// The toolkit has no transform feedback, so the stage's own text is run as a
// function of the vertex number inside a fragment program.
TEST_F(GLSLLibrary, FullscreenVertexStageMakesTheOverhangingTriangle) {
    std::string stage = fx::kFullscreenVertexGLSL;
    // Inside a fragment program, the stage's version line, its output, its main and the vertex
    // built-ins would all clash or be undefined, so each is rewritten. The counts are asserted so
    // that a change to the stage's wording fails here and not as an obscure compile error.
    ASSERT_EQ(ReplaceAll(stage, "#version 410 core\n", ""), 1);
    ASSERT_EQ(ReplaceAll(stage, "out vec2 vUV;", "vec2 vUV;"), 1);
    ASSERT_EQ(ReplaceAll(stage, "void main()", "void fullscreenVertex()"), 1);
    ASSERT_GE(ReplaceAll(stage, "gl_VertexID", "fsVertexID"), 1);
    ASSERT_GE(ReplaceAll(stage, "gl_Position", "fsPosition"), 1);
    const std::string declarations = "int fsVertexID;\nvec4 fsPosition;\n" + stage + R"(
vec4 uvAndXY(int n) { fsVertexID = n; fullscreenVertex(); return vec4(vUV, fsPosition.xy); }
vec2 zw(int n) { fsVertexID = n; fullscreenVertex(); return fsPosition.zw; }
)";
    const std::vector<Vec4> points = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}};
    const std::vector<Vec4> out = EvalGLSL("uvAndXY(int(P.x))", points, declarations);
    const std::vector<Vec4> depth = EvalGLSL("zw(int(P.x)), 0.0, 0.0", points, declarations);
    ASSERT_EQ(out.size(), 3u);
    ASSERT_EQ(depth.size(), 3u);
    // Positions are 2 · uv - 1, so the corners are (-1, -1), (3, -1) and (-1, 3). The long edge
    // passes through (1, 1), so the triangle covers the whole viewport and uv runs from 0 to 1
    // across the visible part.
    EXPECT_EQ(out[0], (Vec4{0, 0, -1, -1}));
    EXPECT_EQ(out[1], (Vec4{2, 0, 3, -1}));
    EXPECT_EQ(out[2], (Vec4{0, 2, -1, 3}));
    // Depth is 0 and w is 1 at all three vertices, so the perspective division leaves the
    // positions as they are.
    for (const Vec4& v : depth) EXPECT_EQ(v, (Vec4{0, 1, 0, 0}));
}

}  // namespace
