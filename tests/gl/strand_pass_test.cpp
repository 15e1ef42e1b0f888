// The strand ribbon pass on the GL context: hand-made sim textures drawn as
// instanced strips into a float target, the way the frame draws them.
#include "pass_fixture.h"
#include "shaders/strand.glsl.h"

namespace {

using passtest::Fract;
using passtest::Hash11;
using testgl::Vec4;

struct StrandSettings {
    int width = 48;
    int height = 32;
    float aspect = 1.5f;
    float widthPx = 3.0f;
    float opacity = 1.0f;
    float time = 0.7f;
    float clumpSize = 2.0f;
    int palette = 7;
    Vec4 custom{1.0f, 1.0f, 1.0f, 0.0f};
    float dark = 0.0f;
    float shine = 0.0f;
    float followCol = 0.0f;
};

// One strand: its points in aspect space, hash and fade.
struct Strand {
    std::vector<passtest::V2> points;
    float hash = 0.3f;
    float fade = 1.0f;
};

// A straight strand across the target at pixel row y (a pixel edge when whole),
// with uK points from pixel column x0 in steps of dx pixels.
Strand Straight(const StrandSettings& s, int k, float x0, float dx, float y) {
    Strand strand;
    const float toAspect = s.aspect / static_cast<float>(s.width);
    for (int i = 0; i < k; ++i)
        strand.points.push_back(
            {(x0 + dx * static_cast<float>(i)) * toAspect, y / static_cast<float>(s.height)});
    return strand;
}

class StrandPass : public passtest::PassTest {
protected:
    GLuint SimTexture(const std::vector<Strand>& strands) {
        const std::size_t k = strands.front().points.size();
        std::vector<float> rgba;
        for (const Strand& strand : strands) {
            EXPECT_EQ(strand.points.size(), k);
            for (const passtest::V2& p : strand.points)
                rgba.insert(rgba.end(), {p.x, p.y, strand.hash, strand.fade});
        }
        return Texture(static_cast<int>(k), static_cast<int>(strands.size()), rgba);
    }

    // Draws every strand; blending off shows which fragments were written at all.
    testgl::FloatImage Draw(const StrandSettings& s, const std::vector<Strand>& strands,
                            GLuint input, bool blend = true, Vec4 clear = {0, 0, 0, 0}) {
        fx::ShaderProgram& p =
            Build(silkrun::kStrandFragmentGLSL, "silkrun_strand", silkrun::kStrandVertexGLSL);
        const GLuint sim = SimTexture(strands);
        const int k = static_cast<int>(strands.front().points.size());
        const int instances = static_cast<int>(strands.size());
        return DrawStrips(
            p, s.width, s.height, k, instances,
            [&] {
                Bind(0, input);
                Bind(1, sim);
                p.SetInt("uIn", 0);
                p.SetInt("uSim", 1);
                p.SetVec2("uMaxUV", 1.0f, 1.0f);
                p.SetInt("uK", k);
                p.SetFloat("uAspect", s.aspect);
                p.SetFloat("uWidthPx", s.widthPx);
                p.SetVec2("uRes", static_cast<float>(s.width), static_cast<float>(s.height));
                p.SetFloat("uOpacity", s.opacity);
                p.SetFloat("uTime", s.time);
                p.SetFloat("uClumpSize", s.clumpSize);
                p.SetInt("uPalette", s.palette);
                p.SetVec3("uCustom", s.custom[0], s.custom[1], s.custom[2]);
                p.SetFloat("uDark", s.dark);
                p.SetFloat("uShine", s.shine);
                p.SetFloat("uFollowCol", s.followCol);
            },
            blend, clear);
    }
};

TEST_F(StrandPass, DiscardedFragmentsLeaveTheTargetUntouched) {
    struct Case {
        float fade, opacity;
        bool drawsSomething;
    };
    // The last case keeps only the ribbon's middle: cov x 0.0025 passes the
    // 0.002 cut only where the coverage is above 0.8.
    const Case cases[] = {{0.0f, 1.0f, false}, {1.0f, 1.0f, true}, {0.05f, 0.05f, true}};
    const Vec4 sentinel{0.25f, 0.5f, 0.75f, 0.125f};
    StrandSettings s;
    const GLuint input = Flat(4, 4, {0.3f, 0.2f, 0.1f, 1.0f});
    for (const Case& c : cases) {
        s.opacity = c.opacity;
        Strand strand = Straight(s, 8, 4.5f, 5.0f, 16.0f);
        strand.fade = c.fade;
        const testgl::FloatImage image = Draw(s, {strand}, input, false, sentinel);
        int written = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const Vec4 t = image.at(x, y);
                if (t == sentinel) continue;
                ++written;
                ASSERT_GT(t[3], 0.002f) << c.fade << " at " << x << "," << y;
            }
        EXPECT_EQ(written > 0, c.drawsSomething) << c.fade;
    }
}

// Across the ribbon the coverage ramps symmetrically about its edge, so a
// pixel column through a strand point sums to twice the half-width times the
// ribbon's alpha. Thin strands draw at 0.8 pixels with alpha scaled by w / 0.8,
// which leaves the same sum.
TEST_F(StrandPass, ColumnCoverageMatchesTheRibbonWidth) {
    struct Case {
        float widthPx, fade, opacity, hash;
    };
    const Case cases[] = {
        {3.0f, 1.0f, 1.0f, 0.3f}, {2.0f, 0.6f, 0.8f, 0.71f}, {0.4f, 0.6f, 0.9f, 0.3f}};
    StrandSettings s;
    const GLuint input = Flat(4, 4, {0.3f, 0.2f, 0.1f, 1.0f});
    constexpr int kPoints = 9;
    for (const Case& c : cases) {
        s.widthPx = c.widthPx;
        s.opacity = c.opacity;
        Strand strand = Straight(s, kPoints, 4.5f, 5.0f, 16.0f);
        strand.hash = c.hash;
        strand.fade = c.fade;
        const testgl::FloatImage image = Draw(s, {strand}, input);
        const float z = c.hash;
        for (int i = 1; i + 1 < kPoints; ++i) {
            const float tk = static_cast<float>(i) / (kPoints - 1);
            const float tw = tk * (5.0f + 9.0f * Fract(z * 5.3f)) + Fract(z * 17.9f) * 6.283f +
                             s.time * (0.4f + Fract(z * 5.3f));
            const float w = s.widthPx * (0.5f + Fract(z * 13.7f)) * (1.0f - 0.3f * tk * tk) *
                            (0.7f + 0.3f * std::fabs(std::cos(tw)));
            const int column = 4 + 5 * i;
            float sum = 0.0f;
            float upper = 0.0f;
            for (int y = 0; y < image.height; ++y) {
                sum += image.at(column, y)[3];
                if (y >= 16) upper += image.at(column, y)[3];
            }
            EXPECT_NEAR(sum, 2.0f * w * c.fade * c.opacity, 0.05f * sum + 0.01f)
                << c.widthPx << " point " << i;
            // Centred on the strand: half of it above the centre line.
            EXPECT_NEAR(upper, 0.5f * sum, 1e-4f) << c.widthPx << " point " << i;
        }
    }
}

TEST_F(StrandPass, OutputIsAlwaysValidPremultipliedColour) {
    StrandSettings s;
    s.widthPx = 2.5f;
    s.shine = 3.0f;
    s.dark = 0.5f;
    s.custom = {1.5f, 0.2f, 0.9f, 0.0f};
    // Colour above alpha in the input drives the picture palettes past 1.
    const GLuint input = Painted(8, 8, [](float u, float v) {
        return Vec4{u * 1.5f, v, 0.8f, 0.5f + 0.5f * u};
    });
    std::vector<Strand> strands;
    for (int n = 0; n < 24; ++n) {
        const float fn = static_cast<float>(n);
        Strand strand;
        strand.hash = Hash11(fn * 1.618f + 0.37f);
        strand.fade = 0.3f + 0.7f * Hash11(fn * 2.1f + 5.0f);
        passtest::V2 p{Hash11(fn * 4.3f) * s.aspect, Hash11(fn * 6.7f + 1.0f)};
        float a = Hash11(fn * 8.9f) * 6.283f;
        for (int i = 0; i < 12; ++i) {
            strand.points.push_back(p);
            a += (Hash11(fn * 3.3f + static_cast<float>(i)) - 0.5f) * 2.0f;
            p = p + passtest::V2{std::cos(a), std::sin(a)} * 0.06f;
        }
        strands.push_back(strand);
    }
    for (int palette = -1; palette <= 8; ++palette) {
        s.palette = palette;
        const testgl::FloatImage image = Draw(s, strands, input);
        ASSERT_TRUE(testgl::AllFinite(image));
        float covered = 0.0f;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const Vec4 t = image.at(x, y);
                covered += t[3];
                ASSERT_LE(t[3], 1.0f + 1e-6f);
                for (int ch = 0; ch < 3; ++ch) {
                    ASSERT_GE(t[ch], 0.0f);
                    ASSERT_LE(t[ch], t[3] + 1e-6f) << palette << " at " << x << "," << y;
                }
            }
        EXPECT_GT(covered, 10.0f);
    }
}

// With no shine the colour is base x shade, and shade does not depend on the
// palette: dividing by a render whose base is a known grey leaves the base.
TEST_F(StrandPass, PalettesGiveTheirBaseColours) {
    struct Rgb {
        float r, g, b;
    };
    const float hash = 0.3f;
    const float var = 0.62f + 0.76f * Fract(hash * 7.31f);
    const float strawScale = 0.75f + 0.35f * Fract(hash * 7.31f);
    const Rgb straw{0.70f * strawScale, 0.62f * strawScale, 0.53f * strawScale};
    const Rgb blonde{0.86f * var, 0.71f * var, 0.53f * var};
    const Rgb img{0.4f, 0.2f, 0.1f};  // the input's straight colour
    const Rgb custom{0.9f, 0.5f, 0.2f};
    const auto pictureMix = [&](Rgb c) {
        return Rgb{passtest::Mix(c.r * 1.05f + 0.03f, straw.r, 0.6f),
                   passtest::Mix(c.g * 1.05f + 0.03f, straw.g, 0.6f),
                   passtest::Mix(c.b * 1.05f + 0.03f, straw.b, 0.6f)};
    };
    struct Case {
        int palette;
        float dark;
        bool transparentInput;
        Rgb base;
    };
    const Case cases[] = {
        {0, 0.0f, false, pictureMix(img)},
        {0, 0.0f, true, pictureMix({0.0f, 0.0f, 0.0f})},
        {0, 1.0f, false, {0.03f, 0.025f, 0.02f}},
        {1, 0.0f, false, {img.r * 1.18f + 0.03f, img.g * 1.18f + 0.03f, img.b * 1.18f + 0.03f}},
        {1, 0.0f, true, {0.03f, 0.03f, 0.03f}},
        {1, 1.0f, false, {img.r * 0.22f, img.g * 0.22f, img.b * 0.22f}},
        {2, 0.0f, false, blonde},
        {2, 1.0f, false, blonde},
        {3, 0.0f, false, {0.02f + img.r * 0.05f, 0.02f + img.g * 0.05f, 0.02f + img.b * 0.05f}},
        {3, 1.0f, false, {0.02f + img.r * 0.05f, 0.02f + img.g * 0.05f, 0.02f + img.b * 0.05f}},
        {4, 0.0f, false, blonde},
        {4, 1.0f, false, {0.02f, 0.02f, 0.02f}},
        {5, 0.0f, false, {0.80f * var, 0.36f * var, 0.15f * var}},
        {5, 1.0f, false, {0.09f, 0.02f, 0.01f}},
        {6, 0.0f, false, {0.86f * var, 0.89f * var, 0.93f * var}},
        {6, 1.0f, false, {0.12f, 0.12f, 0.12f}},
        {7, 0.0f, false, {custom.r * var, custom.g * var, custom.b * var}},
        {7, 1.0f, false, {custom.r * 0.15f, custom.g * 0.15f, custom.b * 0.15f}},
        {8, 0.0f, false, {custom.r * var, custom.g * var, custom.b * var}},
        {-3, 1.0f, false, {custom.r * 0.15f, custom.g * 0.15f, custom.b * 0.15f}},
    };
    StrandSettings s;
    Strand strand = Straight(s, 8, 4.5f, 5.0f, 16.0f);
    strand.hash = hash;
    // Half-transparent input: the picture colour is unpremultiplied first.
    const GLuint input = Flat(4, 4, {img.r * 0.5f, img.g * 0.5f, img.b * 0.5f, 0.5f});
    const GLuint clear = Flat(4, 4, {0.0f, 0.0f, 0.0f, 0.0f});

    s.palette = 7;
    s.dark = 1.0f;
    const testgl::FloatImage grey = Draw(s, {strand}, input);  // base 0.15
    s.custom = {custom.r, custom.g, custom.b, 0.0f};
    for (const Case& c : cases) {
        s.palette = c.palette;
        s.dark = c.dark;
        const testgl::FloatImage image = Draw(s, {strand}, c.transparentInput ? clear : input);
        int checked = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const Vec4 ref = grey.at(x, y);
                if (ref[3] < 0.2f) continue;
                const Vec4 t = image.at(x, y);
                ASSERT_EQ(t[3], ref[3]);
                const float want[3] = {c.base.r, c.base.g, c.base.b};
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_NEAR(0.15f * t[ch] / ref[ch], want[ch], 1e-4f)
                        << "palette " << c.palette << " dark " << c.dark << " channel " << ch;
                ++checked;
            }
        EXPECT_GT(checked, 50);
    }
}

// The dark flag comes from the clump hash the vertex stage spells out, so
// strands of one clump share it unless their own hash tips them over. Every
// uDark between two strands' thresholds darkens exactly the strands below it.
TEST_F(StrandPass, DarkLocksFollowTheClumpHash) {
    StrandSettings s;
    s.height = 48;
    s.widthPx = 2.0f;
    s.palette = 4;       // blonde or near black
    s.clumpSize = 2.5f;  // rows 0-2, 3-4, 5-7: clumps 0 to 2
    constexpr int kStrands = 8;
    std::vector<Strand> strands;
    std::vector<float> darkness;
    for (int n = 0; n < kStrands; ++n) {
        Strand strand = Straight(s, 8, 4.5f, 5.0f, 3.0f + 6.0f * static_cast<float>(n));
        strand.hash = 0.1f + 0.11f * static_cast<float>(n);
        const float clump = Hash11(std::floor(static_cast<float>(n) / s.clumpSize) * 3.71f + 0.5f);
        darkness.push_back(Fract(clump * 31.7f + strand.hash * 0.15f));
        strands.push_back(strand);
    }
    std::vector<float> levels = darkness;
    levels.push_back(0.0f);
    levels.push_back(1.0f);
    std::sort(levels.begin(), levels.end());
    const GLuint input = Flat(4, 4, {0.3f, 0.2f, 0.1f, 1.0f});
    for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
        ASSERT_GT(levels[i + 1] - levels[i], 2e-3f);
        s.dark = 0.5f * (levels[i] + levels[i + 1]);
        const testgl::FloatImage image = Draw(s, strands, input);
        for (int n = 0; n < kStrands; ++n) {
            const Vec4 t = image.at(24, 3 + 6 * n);
            ASSERT_GT(t[3], 0.2f) << n;
            const bool drawnDark = t[0] / t[3] < 0.05f;
            EXPECT_EQ(drawnDark, darkness[n] < s.dark) << "strand " << n << " uDark " << s.dark;
        }
    }
    // The ends: none dark at 0, all dark at 1.
    for (float dark : {0.0f, 1.0f}) {
        s.dark = dark;
        const testgl::FloatImage image = Draw(s, strands, input);
        for (int n = 0; n < kStrands; ++n) {
            const Vec4 t = image.at(24, 3 + 6 * n);
            EXPECT_EQ(t[0] / t[3] < 0.05f, dark == 1.0f) << "strand " << n;
        }
    }
}

TEST_F(StrandPass, ColourDragTakesThePictureColourFromTheRoot) {
    StrandSettings s;
    s.palette = 1;  // the picture's own colour
    // Red on the left half, blue on the right; the strand's root is on the left.
    const GLuint input = Painted(8, 8, [](float u, float) {
        return u < 0.5f ? Vec4{1.0f, 0.0f, 0.0f, 1.0f} : Vec4{0.0f, 0.0f, 1.0f, 1.0f};
    });
    const Strand strand = Straight(s, 8, 4.5f, 5.0f, 16.0f);
    for (float drag : {0.0f, 1.0f}) {
        s.followCol = drag;
        const testgl::FloatImage image = Draw(s, {strand}, input);
        for (int x : {8, 14, 34, 38}) {
            const Vec4 t = image.at(x, 16);
            ASSERT_GT(t[3], 0.2f);
            const bool onRight = x >= s.width / 2;
            const bool red = t[0] > t[2];
            EXPECT_EQ(red, drag == 1.0f || !onRight) << "drag " << drag << " column " << x;
        }
    }
}

}  // namespace
