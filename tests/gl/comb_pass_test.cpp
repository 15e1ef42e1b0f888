// The comb pass on the GL context. With a constant flow texture and constant
// noise the streak fields are known numbers and the bands are straight lines
// of the uniform-flow stream function, so every pixel's result has a closed form.
#include "pass_fixture.h"
#include "shaders/comb.glsl.h"

namespace {

using passtest::Clamp;
using passtest::Hash11;
using passtest::Smoothstep;
using testgl::Vec4;

constexpr int kW = 32;
constexpr int kH = 32;

struct CombSettings {
    float aspect = 1.5f;
    float len = 0.0f;
    float streak = 0.0f;
    float shine = 0.0f;
    float disp = 0.0f;
    float bands = 0.0f;
    float time = 1.3f;
    float edge = 0.0f;
    passtest::V2 u{0.3f, -0.2f};
    passtest::V2 maxUV{1.0f, 1.0f};
    // The constant flow texel (direction, speed, psi) and noise value.
    Vec4 flow{1.0f, 0.0f, 1.0f, 0.0f};
    float noise = 0.5f;
};

// What one pixel's band and shading terms come to, before the picture.
struct Terms {
    float band = 0.0f;
    float id = 0.0f;
    float fb = 0.0f;
    float sv = 0.0f;
    float hb = 0.0f;
    float h2 = 0.0f;
    float slide = 0.0f;
    float gap = 0.0f;
    float rim = 0.0f;
};

Terms TermsAt(const CombSettings& s, int x, int y) {
    Terms t;
    const float u = (static_cast<float>(x) + 0.5f) / kW;
    const float v = (static_cast<float>(y) + 0.5f) / kH;
    const float cv = s.noise - 0.5f;
    t.sv = Clamp((s.noise - 0.5f) * 3.4f * s.streak + 0.5f, 0.0f, 1.0f);
    const float psi = s.flow[3] + s.u.x * v - s.u.y * u * s.aspect;
    t.band = psi * s.bands + cv * 2.4f;
    t.id = std::floor(t.band);
    t.fb = t.band - t.id;
    t.hb = Hash11(t.id * 7.31f + 0.7f);
    t.slide = t.hb * t.hb *
              (0.75f + 0.25f * std::sin(s.time * (0.4f + 0.5f * Hash11(t.id * 3.7f + 2.0f)) +
                                        t.hb * 6.283f));
    // The band is linear in the pixel position: its change per pixel in x plus in y.
    const float fw =
        std::max(s.bands * (std::fabs(s.u.y) * s.aspect / kW + std::fabs(s.u.x) / kH), 1e-4f);
    const float edge =
        s.edge * Smoothstep(0.25f, 0.8f, s.flow[2]) * (1.0f - Smoothstep(0.25f, 0.6f, fw));
    t.h2 = Hash11(t.id * 13.17f + 5.3f);
    if (t.h2 <= 0.55f) t.gap = (1.0f - Smoothstep(0.0f, fw * 1.6f, t.fb)) * edge;
    if (t.h2 >= 0.6f)
        t.rim = Smoothstep(1.0f - fw * 2.5f, 1.0f, t.fb) * edge * Smoothstep(0.4f, 0.75f, t.sv);
    return t;
}

// Pixels whose ribbon id or gap/rim choice a last-bit difference could flip.
bool Ambiguous(const Terms& t) {
    const float slack = passtest::kHash11Slack;
    return t.fb < 2e-3f || t.fb > 1.0f - 2e-3f || std::fabs(t.h2 - 0.55f) < slack ||
           std::fabs(t.h2 - 0.6f) < slack;
}

class CombPass : public passtest::PassTest {
protected:
    // Random noise that wraps, as the real noise texture does.
    GLuint HashNoise() {
        return Painted(
            16, 16, [](float u, float v) { return Vec4{Hash11(u * 97.0f + v * 13.0f), 0.0f, 0.0f, 1.0f}; },
            GL_LINEAR, GL_REPEAT);
    }

    // Every stage of the pass at work: streaks, slide, smear, edges and shine.
    static CombSettings Busy(float streak) {
        CombSettings s;
        s.len = 0.2f;
        s.streak = streak;
        s.shine = 3.0f;
        s.disp = 0.1f;
        s.bands = 9.0f;
        s.edge = 1.0f;
        return s;
    }

    // Constant flow and noise textures from the settings.
    testgl::FloatImage Render(const CombSettings& s, GLuint input) {
        const GLuint flow = Flat(4, 4, s.flow, GL_LINEAR);
        const GLuint noise = Flat(4, 4, {s.noise, 0.0f, 0.0f, 1.0f}, GL_LINEAR);
        return Render(s, input, flow, noise);
    }

    testgl::FloatImage Render(const CombSettings& s, GLuint input, GLuint flow, GLuint noise) {
        fx::ShaderProgram& p = Build(silkrun::kCombFragmentGLSL, "silkrun_comb");
        return testgl::RenderFullscreen(p, kW, kH, [&] {
            Bind(0, input);
            Bind(1, flow);
            Bind(2, noise);
            p.SetInt("uIn", 0);
            p.SetInt("uFlow", 1);
            p.SetInt("uNoise", 2);
            p.SetVec2("uMaxUV", s.maxUV.x, s.maxUV.y);
            p.SetFloat("uAspect", s.aspect);
            p.SetFloat("uLen", s.len);
            p.SetVec2("uNoiseScale", 3.0f, 2.0f);
            p.SetVec2("uNoiseOff", 0.25f, 0.5f);
            p.SetFloat("uStreak", s.streak);
            p.SetFloat("uShine", s.shine);
            p.SetFloat("uDisp", s.disp);
            p.SetFloat("uBands", s.bands);
            p.SetFloat("uTime", s.time);
            p.SetFloat("uEdge", s.edge);
            p.SetVec2("uU", s.u.x, s.u.y);
        });
    }
};

// A premultiplied test picture with varied colour and alpha.
Vec4 Picture(float u, float v) {
    const float a = 0.3f + 0.7f * v;
    return {a * u, a * (1.0f - u), a * 0.5f * (u + v), a};
}

// No comb length and no slide: every smear sample is the picture at uv, so
// only the ribbon shading, gaps, rims and highlights act on it.
TEST_F(CombPass, WithoutLengthOrSlideOnlyTheRibbonShadingActs) {
    struct Case {
        const char* what;
        float bands, streak, edge, shine, noise, psi, speed;
    };
    const Case cases[] = {
        {"one ribbon, mid streak", 0.0f, 0.0f, 0.0f, 0.0f, 0.55f, 0.0f, 1.0f},
        {"bands, edges, highlights", 7.0f, 1.0f, 1.0f, 0.5f, 0.62f, 0.05f, 1.0f},
        {"negative bands, half-speed edges", 7.0f, 0.6f, 1.0f, 0.8f, 0.6f, -1.3f, 0.6f},
        {"bands far from zero", 12.0f, 1.0f, 1.0f, 0.5f, 0.62f, 1.2f, 1.0f},
        {"slow flow has no edges", 7.0f, 1.0f, 1.0f, 0.5f, 0.62f, 0.05f, 0.2f},
        {"bands too fine for edges", 60.0f, 1.0f, 1.0f, 0.5f, 0.62f, 0.05f, 1.0f},
    };
    // The picture fills the lower-left quarter of a texture twice the target's size.
    const GLuint input = Painted(2 * kW, 2 * kH, [](float u, float v) {
        return u < 0.5f && v < 0.5f ? Picture(2.0f * u, 2.0f * v) : Vec4{1.0f, 0.0f, 1.0f, 1.0f};
    });
    for (const Case& c : cases) {
        CombSettings s;
        s.maxUV = {0.5f, 0.5f};
        s.bands = c.bands;
        s.streak = c.streak;
        s.edge = c.edge;
        s.shine = c.shine;
        s.noise = c.noise;
        s.flow = {1.0f, 0.0f, c.speed, c.psi};
        const testgl::FloatImage image = Render(s, input);
        int checked = 0;
        float gaps = 0.0f;
        float rims = 0.0f;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Terms t = TermsAt(s, x, y);
                if (Ambiguous(t)) continue;
                gaps += t.gap;
                rims += t.rim;
                const Vec4 pic = Picture((static_cast<float>(x) + 0.5f) / kW,
                                         (static_cast<float>(y) + 0.5f) / kH);
                const float shade = passtest::Mix(0.78f, 1.12f, t.sv) * (0.9f + 0.2f * t.hb);
                const float hl = std::pow(t.sv, 8.0f) * 0.45f + t.rim * 0.7f;
                const Vec4 got = image.at(x, y);
                ASSERT_NEAR(got[3], pic[3], 1e-6f) << c.what;
                for (int ch = 0; ch < 3; ++ch) {
                    const float straight = pic[ch] / pic[3];
                    const float want =
                        Clamp(straight * shade * (1.0f - 0.8f * t.gap) + hl * s.shine, 0.0f, 1.0f) *
                        pic[3];
                    ASSERT_NEAR(got[ch], want, 2e-3f)
                        << c.what << " at " << x << "," << y << " ch " << ch;
                }
                ++checked;
            }
        EXPECT_GT(checked, kW * kH * 3 / 4) << c.what;
        // The edge cases only mean something where the settings make edges.
        if (c.edge > 0.0f && c.speed > 0.8f && c.bands < 10.0f) {
            EXPECT_GT(gaps, 1.0f) << c.what;
            EXPECT_GT(rims, 1.0f) << c.what;
        }
    }
}

// The value a linearly filtered, edge-clamped row of texels shows at t.
float Bilinear(const std::vector<float>& texels, float t) {
    const float x = Clamp(t * static_cast<float>(texels.size()) - 0.5f, 0.0f,
                          static_cast<float>(texels.size() - 1));
    const std::size_t i = std::min(static_cast<std::size_t>(x), texels.size() - 2);
    return passtest::Mix(texels[i], texels[i + 1], x - static_cast<float>(i));
}

// The picture's alpha is its u coordinate, so the output alpha reads back
// where each pixel fetched the picture from: upstream by its ribbon's slide,
// smeared along the flow, clamped to the picture, which fills the left half of
// a texture whose right half must not be reached. The flow runs left, so the
// pixels near the right edge fetch from beyond the picture.
TEST_F(CombPass, EachRibbonSlidesThePictureDownTheFlow) {
    constexpr int kTex = 128;
    std::vector<float> alpha;
    for (int i = 0; i < kTex; ++i)
        alpha.push_back(i < kTex / 2 ? (static_cast<float>(i) + 0.5f) / (kTex / 2) : 0.0f);
    std::vector<float> rgba;
    for (int y = 0; y < 2; ++y)
        for (float a : alpha) rgba.insert(rgba.end(), {0.5f * a, 0.2f * a, 0.0f, a});
    const GLuint input = Texture(kTex, 2, rgba, GL_LINEAR);
    for (float len : {0.0f, 0.3f}) {
        CombSettings s;
        s.maxUV = {0.5f, 1.0f};
        s.len = len;
        s.bands = 7.0f;
        s.streak = 1.0f;
        s.noise = 0.7f;  // the fine streak saturates at 1
        s.disp = 0.15f;
        s.flow = {-0.8f, 0.6f, 1.0f, 0.1f};
        const testgl::FloatImage image = Render(s, input);
        const float dx = s.flow[0] / s.aspect;
        const float st2 = len * 0.08f / 4.0f;
        int checked = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Terms t = TermsAt(s, x, y);
                if (Ambiguous(t)) continue;
                const float u = (static_cast<float>(x) + 0.5f) / kW;
                const float qx = u - dx * t.slide * s.disp + dx * (t.sv - 0.5f) * s.disp * 0.25f;
                // Lookups stop half a texel inside the picture, never reaching
                // the padding beyond it.
                const auto img = [&](float px) {
                    return Bilinear(alpha, std::min(Clamp(px, 0.0f, 1.0f) * 0.5f, 0.5f - 0.5f / kTex));
                };
                float acc = img(qx);
                for (int i = 1; i <= 4; ++i) {
                    const float w = 1.0f - static_cast<float>(i) / 5.0f;
                    acc += (img(qx + dx * st2 * static_cast<float>(i)) +
                            img(qx - dx * st2 * static_cast<float>(i))) *
                           w;
                }
                ASSERT_NEAR(image.at(x, y)[3], acc / 5.0f, 5e-4f)
                    << "len " << len << " at " << x << "," << y;
                ++checked;
            }
        EXPECT_GT(checked, kW * kH * 3 / 4);
    }
}

// A value of a linearly filtered column of texels that repeats, at t.
float RepeatingBilinear(const std::vector<float>& texels, float t) {
    const float n = static_cast<float>(texels.size());
    const float x = t * n - 0.5f;
    const float i = std::floor(x);
    const auto at = [&](float k) {
        return texels[static_cast<std::size_t>(k - n * std::floor(k / n))];
    };
    return passtest::Mix(at(i), at(i + 1.0f), x - i);
}

// The noise varies only along v. Its streak fields are weighted sums of the
// noise along the flow line through each pixel: a horizontal flow sees one
// noise value, a vertical one averages it. The picture is one flat colour, so
// its smear changes nothing and the colour reads back the fine streak and the
// coarse field's ribbon.
TEST_F(CombPass, StreaksAverageTheNoiseAlongTheFlow) {
    std::vector<float> column;
    std::vector<float> rgba;
    for (int j = 0; j < 16; ++j) {
        column.push_back(0.5f + 0.4f * std::sin(6.2831853f * static_cast<float>(j) / 16.0f));
        rgba.insert(rgba.end(), {column.back(), 0.0f, 0.0f, 1.0f});
    }
    const GLuint noise = Texture(1, 16, rgba, GL_LINEAR, GL_REPEAT);
    const Vec4 pic{0.3f, 0.2f, 0.1f, 0.6f};
    const GLuint input = Flat(4, 4, pic);
    for (float fy : {0.0f, 1.0f}) {
        CombSettings s;
        s.len = 0.3f;
        s.streak = 0.7f;
        s.flow = {1.0f - fy, fy, 1.0f, 0.0f};
        const GLuint flow = Flat(4, 4, s.flow, GL_LINEAR);
        const testgl::FloatImage image = Render(s, input, flow, noise);
        const float stp = s.len / 9.0f;
        int checked = 0;
        for (int y = 0; y < kH; ++y) {
            const float v = (static_cast<float>(y) + 0.5f) / kH;
            // The fine field's v is v x 2 + 0.5 x 1.7, the coarse one's v x 0.44 + 0.5.
            float fine = RepeatingBilinear(column, v * 2.0f + 0.85f);
            float coarse = RepeatingBilinear(column, v * 0.44f + 0.5f);
            for (int i = 1; i <= 9; ++i) {
                const float w = 1.0f - static_cast<float>(i) / 10.0f;
                for (float sign : {1.0f, -1.0f}) {
                    const float pv = v + sign * static_cast<float>(i) * stp * fy;
                    fine += RepeatingBilinear(column, pv * 2.0f + 0.85f) * w;
                    coarse += RepeatingBilinear(column, pv * 0.44f + 0.5f) * w;
                }
            }
            const float sv = Clamp((fine / 10.0f - 0.5f) * 3.4f * s.streak + 0.5f, 0.0f, 1.0f);
            const float band = (coarse / 10.0f - 0.5f) * 2.4f;
            if (std::fabs(band - std::round(band)) < 2e-3f) continue;
            const float hb = Hash11(std::floor(band) * 7.31f + 0.7f);
            const float shade = passtest::Mix(0.78f, 1.12f, sv) * (0.9f + 0.2f * hb);
            for (int x = 0; x < kW; ++x) {
                const Vec4 got = image.at(x, y);
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_NEAR(got[ch], Clamp(pic[ch] / pic[3] * shade, 0.0f, 1.0f) * pic[3],
                                2e-3f)
                        << "flow y " << fy << " at " << x << "," << y;
                ++checked;
            }
        }
        EXPECT_GT(checked, kW * kH / 2);
    }
}

TEST_F(CombPass, TransparentPictureStaysEmpty) {
    const GLuint input = Flat(8, 8, {0.0f, 0.0f, 0.0f, 0.0f});
    const GLuint flow = Painted(
        8, 8,
        [](float u, float v) {
            return Vec4{std::cos(6.0f * u), std::sin(6.0f * u), 0.3f + v, u - v};
        },
        GL_LINEAR);
    const GLuint noise = HashNoise();
    const CombSettings s = Busy(1.0f);
    const testgl::FloatImage image = Render(s, input, flow, noise);
    for (float v : image.rgba) ASSERT_EQ(v, 0.0f);
}

TEST_F(CombPass, OutputIsAlwaysValidPremultipliedColour) {
    // Colour above alpha in the input, and a swirling flow with random noise.
    const GLuint input = Painted(
        16, 16,
        [](float u, float v) {
            return Vec4{1.2f * u, 0.9f, v, 0.5f * (u + v)};
        },
        GL_LINEAR);
    const GLuint flow = Painted(
        8, 8,
        [](float u, float v) {
            return Vec4{std::cos(6.0f * (u + v)), std::sin(6.0f * (u + v)), 1.5f * u, 2.0f * v - u};
        },
        GL_LINEAR);
    const GLuint noise = HashNoise();
    const CombSettings s = Busy(1.5f);
    const testgl::FloatImage image = Render(s, input, flow, noise);
    ASSERT_TRUE(testgl::AllFinite(image));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Vec4 t = image.at(x, y);
            for (int ch = 0; ch < 3; ++ch) {
                ASSERT_GE(t[ch], 0.0f);
                ASSERT_LE(t[ch], t[3] + 1e-6f) << x << "," << y;
            }
        }
}

}  // namespace
