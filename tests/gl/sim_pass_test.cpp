// The strand simulation pass on the GL context. Texel (k, s) holds point k of
// strand s; a CPU walk of the same steps, in a flow without curl noise, gives
// the expected points. A kink's angle hashes a hash, so one differing last bit
// changes it completely: comparisons with the CPU walk stop at a strand's first
// kink, and past it only step lengths are checked.
#include <functional>

#include "pass_fixture.h"
#include "shaders/flow.glsl.h"
#include "shaders/sim.glsl.h"

namespace {

using passtest::Fract;
using passtest::Hash11;
using passtest::Hash22;
using passtest::Length;
using passtest::V2;

struct SimSettings : passtest::FlowField {
    SimSettings() {
        aspect = 1.25f;
        time = 0.8f;
        centre = {0.5f, 0.55f};
        size = {0.5f, 0.4f};
    }
    float lifeT = 0.3f;
    float life = 1.0f;
    int k = 8;
    float seg = 0.03f;
    float turn = 0.5f;
    float wave = 0.0f;
    int follow = 0;
    float clumpVar = 0.0f;
    float clumpSize = 2.5f;
    V2 maxUV{1.0f, 1.0f};
};

// One follow-mode candidate column.
struct Candidate {
    float x = 0.0f;
    float yTop = -1.0f;
    float h = 0.0f;
};

// What the pass should compute for one strand.
struct StrandRef {
    float h0 = 0.0f;
    float cid = 0.0f;
    float hc = 0.0f;
    float epoch = 0.0f;
    float lp = 0.0f;
    float fade = 0.0f;
    float seg = 0.0f;
    float ang = 0.0f;
    V2 croot;
    V2 scatter;              // root - croot, in uv
    std::vector<V2> points;  // aspect space, without the wave
    // Columns up to this one repeat steps the CPU reproduces exactly.
    int exactColumns = 0;
    // False when the epoch is too close to a rollover to be trusted.
    bool settled = true;
};

// The sim's flow with the curl noise off: uniform flow plus the vortex.
V2 CalmFlow(const SimSettings& s, V2 p) {
    V2 v = s.down * (s.grav * 1.6f) + s.windDir * (s.wind * 1.6f);
    const V2 d = p - V2{s.centre.x * s.aspect, s.centre.y};
    return v + V2{-d.y, d.x} * (s.swirl * 2.2f / (passtest::Dot(d, d) * 7.0f + 0.12f));
}

float Fade(float lp) {
    return passtest::Smoothstep(0.0f, 0.14f, lp) * (1.0f - passtest::Smoothstep(0.8f, 1.0f, lp));
}

using AlphaAt = std::function<float(float x, float y)>;

std::vector<Candidate> SearchCandidates(const SimSettings& s, float cid, float epoch,
                                        const AlphaAt& alpha) {
    const float top = passtest::Clamp(s.centre.y + 0.5f * s.size.y, 0.0f, 1.0f);
    const float bot = passtest::Clamp(s.centre.y - 0.5f * s.size.y, 0.0f, 1.0f);
    std::vector<Candidate> out;
    for (int i = 0; i < 10; ++i) {
        const V2 h =
            Hash22(V2{cid + static_cast<float>(i) * 113.0f, epoch} * 0.917f + V2{3.1f, 3.1f});
        Candidate c;
        c.x = passtest::Clamp(s.centre.x + (h.x - 0.5f) * s.size.x, 0.0f, 1.0f);
        c.h = h.y;
        for (int j = 0; j < 14; ++j) {
            const float y = passtest::Mix(top, bot, static_cast<float>(j) / 13.0f);
            if (alpha(c.x, y) > 0.5f) {
                c.yTop = y;
                break;
            }
        }
        out.push_back(c);
    }
    return out;
}

StrandRef Reference(const SimSettings& s, int row, const AlphaAt& alpha = {}) {
    EXPECT_EQ(s.turb, 0.0f) << "the CPU walk has no curl noise";
    StrandRef r;
    const float fs = static_cast<float>(row);
    r.h0 = Hash11(fs * 1.618f + 0.37f);
    r.cid = std::floor(fs / s.clumpSize);
    r.hc = Hash11(r.cid * 3.71f + 0.5f);
    const float lt = s.lifeT * s.life + r.hc + 0.08f * r.h0;
    r.epoch = std::floor(lt);
    r.lp = Fract(lt);
    r.settled = r.lp > 1e-3f && r.lp < 1.0f - 1e-3f;
    r.fade = Fade(r.lp);
    r.croot = s.centre +
              (Hash22(V2{r.cid, r.epoch} * 0.731f + V2{11.3f, 11.3f}) - V2{0.5f, 0.5f}) * s.size;
    if (s.follow == 1) {
        const float top = passtest::Clamp(s.centre.y + 0.5f * s.size.y, 0.0f, 1.0f);
        const std::vector<Candidate> cands = SearchCandidates(s, r.cid, r.epoch, alpha);
        float best = -1.0f;
        for (const Candidate& c : cands) best = std::max(best, c.yTop);
        bool found = false;
        for (const Candidate& c : cands) {
            if (c.yTop >= 0.0f && c.yTop >= best - 0.1f * std::max(s.size.y, 0.2f)) {
                const float dmax =
                    c.yTop >= top - 0.03f ? std::max(0.12f, 0.55f * s.size.y) : 0.12f;
                r.croot = {c.x, c.yTop - c.h * c.h * dmax};
                found = true;
                break;
            }
        }
        if (!found) r.fade = 0.0f;
    }
    r.scatter = (Hash22(V2{fs, r.epoch} * 0.917f + V2{5.7f, 5.7f}) - V2{0.5f, 0.5f}) *
                V2{0.06f, 0.05f} * (0.3f + s.clumpSize / 16.0f);
    const V2 root = r.croot + r.scatter;
    V2 p{root.x * s.aspect, root.y};
    p = p + CalmFlow(s, p) * (0.025f * r.lp);
    const V2 v0 = CalmFlow(s, p);
    V2 dir = Length(v0) > 1e-5f ? v0 * (1.0f / Length(v0)) : s.down * -1.0f;
    r.ang = (Hash11(fs * 9.77f + r.epoch) - 0.5f) * 0.9f;
    dir = passtest::Rotate(dir, r.ang);
    r.seg = s.seg * (0.6f + 0.8f * Hash11(fs * 7.13f + r.epoch * 3.1f));
    r.points.push_back(p);
    r.exactColumns = s.k - 1;
    for (int i = 0; i + 1 < s.k; ++i) {
        const V2 v = CalmFlow(s, p);
        const V2 nd = Length(v) > 1e-5f ? v * (1.0f / Length(v)) : dir;
        dir = passtest::Normalize(dir * (1.0f - s.turn) + nd * s.turn + V2{1e-6f, 0.0f});
        const float kh = Hash11(fs * 3.17f + static_cast<float>(i) * 7.31f + r.epoch * 1.9f);
        if (kh < 0.07f + passtest::kHash11Slack) r.exactColumns = std::min(r.exactColumns, i);
        if (kh < 0.07f) dir = passtest::Rotate(dir, (Hash11(kh * 91.7f + fs) - 0.5f) * 1.1f);
        p = p + dir * r.seg;
        r.points.push_back(p);
    }
    return r;
}

V2 Point(const testgl::FloatImage& image, int k, int row) {
    const testgl::Vec4 t = image.at(k, row);
    return {t[0], t[1]};
}

class SimPass : public passtest::PassTest {
protected:
    // Renders rows strands; the input picture (unit 0) is only read in follow mode.
    testgl::FloatImage Render(int rows, const SimSettings& s, GLuint input = 0) {
        fx::ShaderProgram& p = Build(silkrun::kSimFragmentGLSL, "silkrun_sim");
        return testgl::RenderFullscreen(p, s.k, rows, [&] {
            Bind(0, input);
            p.SetInt("uIn", 0);
            p.SetVec2("uMaxUV", s.maxUV.x, s.maxUV.y);
            passtest::SetFlowFieldUniforms(p, s);
            p.SetFloat("uLifeT", s.lifeT);
            p.SetFloat("uLife", s.life);
            p.SetInt("uK", s.k);
            p.SetFloat("uSeg", s.seg);
            p.SetFloat("uTurn", s.turn);
            p.SetFloat("uWave", s.wave);
            p.SetInt("uFollow", s.follow);
            p.SetFloat("uClumpVar", s.clumpVar);
            p.SetFloat("uClumpSize", s.clumpSize);
        });
    }

    // The flow pass's direction at one aspect-space point: a one-texel render
    // whose size puts that texel's centre on the point.
    V2 FlowPassDirection(const SimSettings& s, V2 p) {
        fx::ShaderProgram& prog = Build(silkrun::kFlowFragmentGLSL, "silkrun_flow");
        const testgl::FloatImage image = testgl::RenderFullscreen(prog, 1, 1, [&] {
            prog.SetVec2("uSize", 0.5f / (p.x / s.aspect), 0.5f / p.y);
            passtest::SetFlowFieldUniforms(prog, s);
        });
        return {image.at(0, 0)[0], image.at(0, 0)[1]};
    }
};

// Positions built from hash22 inherit its slack, scaled by the area.
constexpr float kRootTolerance = passtest::kHash22Slack * 0.5f;
// The walk's float error over a few dozen steps.
constexpr float kWalkTolerance = 2e-5f;

TEST_F(SimPass, StillFlowGrowsStraightStrandsFromTheirRoots) {
    SimSettings s;
    s.down = {0.6f, -0.8f};
    constexpr int kRows = 12;
    const testgl::FloatImage image = Render(kRows, s);
    int straightChecked = 0;
    for (int row = 0; row < kRows; ++row) {
        const StrandRef r = Reference(s, row);
        if (!r.settled) continue;
        const V2 root = Point(image, 0, row);
        EXPECT_NEAR(root.x, (r.croot.x + r.scatter.x) * s.aspect, kRootTolerance * s.aspect) << row;
        EXPECT_NEAR(root.y, r.croot.y + r.scatter.y, kRootTolerance) << row;
        // Start direction: against gravity, fanned by the strand's angle.
        const V2 dir = passtest::Rotate(s.down * -1.0f, r.ang);
        // Hash and fade: the strand's own, the same at every point.
        EXPECT_NEAR(image.at(0, row)[2], r.h0, passtest::kHash11Slack) << row;
        EXPECT_NEAR(image.at(0, row)[3], r.fade, 1e-3f) << row;
        for (int k = 0; k < s.k; ++k) {
            ASSERT_EQ(image.at(k, row)[2], image.at(0, row)[2]) << row;
            ASSERT_EQ(image.at(k, row)[3], image.at(0, row)[3]) << row;
            if (k > r.exactColumns) continue;
            const V2 step = Point(image, k, row) - root;
            ASSERT_NEAR(step.x, dir.x * r.seg * static_cast<float>(k), kWalkTolerance)
                << row << " " << k;
            ASSERT_NEAR(step.y, dir.y * r.seg * static_cast<float>(k), kWalkTolerance)
                << row << " " << k;
            ++straightChecked;
        }
    }
    EXPECT_GT(straightChecked, kRows * 3);
}

TEST_F(SimPass, StrandsOfAClumpShareTheirClumpRoot) {
    SimSettings s;
    s.clumpSize = 2.5f;  // rows 0-2, 3-4, 5-7 form clumps
    constexpr int kRows = 8;
    const testgl::FloatImage image = Render(kRows, s);
    const int clumpOf[kRows] = {0, 0, 0, 1, 1, 2, 2, 2};
    V2 clumpRoot[3];
    bool seen[3] = {false, false, false};
    for (int row = 0; row < kRows; ++row) {
        const StrandRef r = Reference(s, row);
        const int clump = static_cast<int>(r.cid);
        ASSERT_EQ(clump, clumpOf[row]);
        if (!r.settled) continue;
        const V2 p = Point(image, 0, row);
        const V2 croot = V2{p.x / s.aspect, p.y} - r.scatter;
        if (seen[clump]) {
            EXPECT_NEAR(croot.x, clumpRoot[clump].x, 1e-3f) << row;
            EXPECT_NEAR(croot.y, clumpRoot[clump].y, 1e-3f) << row;
        }
        clumpRoot[clump] = croot;
        seen[clump] = true;
    }
}

TEST_F(SimPass, FadeFollowsTheLifePhase) {
    struct Case {
        float lp, fade;
    };
    const Case cases[] = {{0.0f, 0.0f}, {0.07f, 0.5f}, {0.14f, 1.0f},    {0.5f, 1.0f},
                          {0.8f, 1.0f}, {0.9f, 0.5f},  {0.99f, 0.00725f}};
    // Row 0 is clump 0: its hashes have exact arguments.
    SimSettings s;
    s.k = 3;
    s.life = 1.0f;
    const float offset = Hash11(0.5f) + 0.08f * Hash11(0.37f);
    for (const Case& c : cases) {
        s.lifeT = 3.0f + c.lp - offset;
        const testgl::FloatImage image = Render(1, s);
        for (int k = 0; k < s.k; ++k) EXPECT_NEAR(image.at(k, 0)[3], c.fade, 1e-4f) << c.lp;
    }
}

TEST_F(SimPass, RootDriftsAndStrandsTurnTowardTheFlow) {
    SimSettings s;
    s.grav = 0.6f;
    s.wind = 0.25f;
    s.swirl = 0.5f;
    s.turn = 0.35f;
    s.down = {0.0f, -1.0f};
    s.k = 10;
    s.lifeT = 0.45f;
    constexpr int kRows = 10;
    const testgl::FloatImage image = Render(kRows, s);
    int checked = 0;
    for (int row = 0; row < kRows; ++row) {
        const StrandRef r = Reference(s, row);
        if (!r.settled) continue;
        for (int k = 0; k <= r.exactColumns; ++k) {
            // Root positions carry the hash slack; the walk from them does not.
            const V2 got = Point(image, k, row) - Point(image, 0, row);
            const V2 want = r.points[k] - r.points[0];
            ASSERT_NEAR(got.x, want.x, 1e-4f) << row << " " << k;
            ASSERT_NEAR(got.y, want.y, 1e-4f) << row << " " << k;
            ++checked;
        }
        ASSERT_NEAR(Point(image, 0, row).x, r.points[0].x, kRootTolerance * s.aspect) << row;
        ASSERT_NEAR(Point(image, 0, row).y, r.points[0].y, kRootTolerance) << row;
    }
    EXPECT_GT(checked, kRows * 3);
}

TEST_F(SimPass, EveryStepHasTheStrandsLengthInTurbulentFlow) {
    SimSettings s;
    s.turb = 0.8f;
    s.swirl = 0.4f;
    s.grav = 0.3f;
    s.kick = 0.6f;
    s.clumpVar = 2.0f;
    s.turn = 0.7f;
    s.k = 16;
    s.time = 4.2f;
    constexpr int kRows = 8;
    const testgl::FloatImage image = Render(kRows, s);
    ASSERT_TRUE(testgl::AllFinite(image));
    for (int row = 0; row < kRows; ++row) {
        SimSettings calm = s;
        calm.turb = 0.0f;
        const StrandRef r = Reference(calm, row);
        if (!r.settled) continue;
        for (int k = 0; k + 1 < s.k; ++k) {
            const float len = Length(Point(image, k + 1, row) - Point(image, k, row));
            // The step length comes from one hash11.
            ASSERT_NEAR(len, r.seg, s.seg * 0.8f * passtest::kHash11Slack) << row << " " << k;
            ASSERT_NEAR(len, Length(Point(image, 1, row) - Point(image, 0, row)), 1e-5f)
                << row << " " << k;
        }
    }
}

TEST_F(SimPass, WaveSwaysSidewaysToTheLastStepAndSparesTheRoot) {
    SimSettings s;
    s.turb = 0.6f;
    s.grav = 0.5f;
    s.k = 12;
    s.time = 2.1f;
    constexpr int kRows = 6;
    const testgl::FloatImage still = Render(kRows, s);
    s.wave = 4.0f;
    const testgl::FloatImage waved = Render(kRows, s);
    for (int row = 0; row < kRows; ++row) {
        const float h0 = still.at(0, row)[2];
        EXPECT_EQ(Point(waved, 0, row).x, Point(still, 0, row).x);
        EXPECT_EQ(Point(waved, 0, row).y, Point(still, 0, row).y);
        for (int k = 1; k < s.k; ++k) {
            const V2 dir = passtest::Normalize(Point(still, k, row) - Point(still, k - 1, row));
            const float tk = static_cast<float>(k) / static_cast<float>(s.k - 1);
            const float amount =
                s.wave * 0.012f * std::sin(tk * 9.0f + h0 * 6.283f + s.time * 1.7f) * tk;
            const V2 want = V2{-dir.y, dir.x} * amount;
            const V2 got = Point(waved, k, row) - Point(still, k, row);
            ASSERT_NEAR(got.x, want.x, 1e-5f) << row << " " << k;
            ASSERT_NEAR(got.y, want.y, 1e-5f) << row << " " << k;
        }
    }
}

// With no clump offset the sim's flow is the flow pass's field: the first
// step takes the field's direction (uTurn 1) or keeps the fanned start (uTurn 0).
TEST_F(SimPass, FirstStepUsesTheFlowPassField) {
    for (float turn : {1.0f, 0.0f}) {
        SimSettings s;
        s.turb = 0.9f;
        s.swirl = 0.3f;
        s.wind = 0.2f;
        s.kick = 0.4f;
        s.scale = 1.7f;
        s.time = 5.3f;
        s.turn = turn;
        s.k = 2;
        constexpr int kRows = 6;
        const testgl::FloatImage image = Render(kRows, s);
        for (int row = 0; row < kRows; ++row) {
            SimSettings calm = s;
            calm.turb = 0.0f;
            const StrandRef r = Reference(calm, row);
            if (!r.settled || r.exactColumns < 1) continue;
            const V2 p0 = Point(image, 0, row);
            ASSERT_GT(p0.x, 0.0f);
            ASSERT_GT(p0.y, 0.0f);
            V2 want = FlowPassDirection(s, p0);
            if (turn == 0.0f) want = passtest::Rotate(want, r.ang);
            const V2 got = passtest::Normalize(Point(image, 1, row) - p0);
            EXPECT_NEAR(got.x, want.x, 2e-3f) << turn << " " << row;
            EXPECT_NEAR(got.y, want.y, 2e-3f) << turn << " " << row;
        }
    }
}

class SimPassFollow : public SimPass {
protected:
    static constexpr int kRows = 8;
    static constexpr int kTexW = 128;
    static constexpr int kTexH = 64;

    // The alpha a nearest-filtered painting of f shows at picture point (x, y).
    static AlphaAt Sampled(const SimSettings& s, const std::function<float(float, float)>& f) {
        return [s, f](float x, float y) {
            const float tx = std::floor(x * s.maxUV.x * kTexW);
            const float ty = std::floor(y * s.maxUV.y * kTexH);
            const float u = (std::min(tx, kTexW - 1.0f) + 0.5f) / kTexW;
            const float v = (std::min(ty, kTexH - 1.0f) + 0.5f) / kTexH;
            return f(u / s.maxUV.x, v / s.maxUV.y);
        };
    }

    GLuint Paint(const SimSettings& s, const std::function<float(float, float)>& f) {
        return Painted(kTexW, kTexH, [&](float u, float v) {
            return testgl::Vec4{0.0f, 0.0f, 0.0f, f(u / s.maxUV.x, v / s.maxUV.y)};
        });
    }

    // Compares each settled strand's clump root (column 0 less its scatter)
    // with the reference search over the painting f.
    void ExpectClumpRoots(const SimSettings& s, const std::function<float(float, float)>& f,
                          float dmaxBelowTop) {
        const testgl::FloatImage image = Render(kRows, s, Paint(s, f));
        const float top = passtest::Clamp(s.centre.y + 0.5f * s.size.y, 0.0f, 1.0f);
        for (int row = 0; row < kRows; ++row) {
            const StrandRef r = Reference(s, row, Sampled(s, f));
            if (!r.settled) continue;
            const V2 p = Point(image, 0, row);
            const V2 croot = V2{p.x / s.aspect, p.y} - r.scatter;
            EXPECT_NEAR(croot.x, r.croot.x, kRootTolerance) << row;
            EXPECT_NEAR(croot.y, r.croot.y, kRootTolerance) << row;
            EXPECT_GE(croot.x, -kRootTolerance);
            EXPECT_LE(croot.x, 1.0f + kRootTolerance);
            EXPECT_LE(croot.y, top + kRootTolerance) << row;
            EXPECT_GE(croot.y, top - dmaxBelowTop - kRootTolerance) << row;
            EXPECT_NEAR(image.at(0, row)[3], r.fade, 1e-4f) << row;
        }
    }
};

TEST_F(SimPassFollow, OpaquePictureRootsEveryClumpNearTheTopOfTheArea) {
    struct Case {
        V2 centre, size;
    };
    // The second area reaches past the picture's top-right corner.
    const Case cases[] = {{{0.5f, 0.5f}, {0.6f, 0.5f}}, {{0.9f, 0.9f}, {0.5f, 0.6f}}};
    for (const Case& c : cases) {
        SimSettings s;
        s.follow = 1;
        s.centre = c.centre;
        s.size = c.size;
        ExpectClumpRoots(
            s, [](float, float) { return 1.0f; }, std::max(0.12f, 0.55f * c.size.y));
    }
}

TEST_F(SimPassFollow, HeadBelowTheAreaTopKeepsRootsOnTheHead) {
    SimSettings s;
    s.follow = 1;
    s.centre = {0.5f, 0.5f};
    s.size = {0.8f, 1.0f};
    // Opaque below 0.5: the scan first meets it at row 7, y = 1 - 7/13.
    const float head = 1.0f - 7.0f / 13.0f;
    ExpectClumpRoots(
        s, [](float, float y) { return y < 0.5f ? 1.0f : 0.0f; }, 1.0f - head + 0.12f);
}

TEST_F(SimPassFollow, TransparentPictureHidesEveryClump) {
    SimSettings s;
    s.follow = 1;
    s.lifeT = 0.37f;
    // The picture fills the left half of the texture; the right half is
    // opaque and must never be seen.
    s.maxUV = {0.5f, 1.0f};
    const GLuint input = Painted(kTexW, kTexH, [](float u, float) {
        return testgl::Vec4{0.0f, 0.0f, 0.0f, u > 0.5f ? 1.0f : 0.0f};
    });
    const testgl::FloatImage image = Render(kRows, s, input);
    for (int row = 0; row < kRows; ++row)
        for (int k = 0; k < s.k; ++k) ASSERT_EQ(image.at(k, row)[3], 0.0f) << row;
}

// Candidate 0 lands on the shoulders, lower than the head some later candidate
// finds: the root goes to the first candidate on the head.
TEST_F(SimPassFollow, ShouldersLoseToTheHead) {
    SimSettings s;
    s.follow = 1;
    s.centre = {0.5f, 0.5f};
    s.size = {0.8f, 1.0f};
    s.clumpSize = 8.0f;  // every row in clump 0
    const float texel = 1.0f / kTexW;
    // Find an epoch whose candidate 0 and some other candidate are far enough
    // apart to put a boundary between them.
    float split = -1.0f;
    bool headRight = true;
    for (int epoch = 0; epoch < 40 && split < 0.0f; ++epoch) {
        s.lifeT = static_cast<float>(epoch) + 0.5f - Hash11(0.5f);
        const std::vector<Candidate> c =
            SearchCandidates(s, 0.0f, static_cast<float>(epoch), [](float, float) { return 1.0f; });
        for (int i = 1; i < 10 && split < 0.0f; ++i) {
            if (std::fabs(c[i].x - c[0].x) < 0.1f) continue;
            const float x = 0.5f * (c[0].x + c[i].x);
            bool clear = true;
            for (const Candidate& d : c) clear = clear && std::fabs(d.x - x) > 2.0f * texel + 0.01f;
            if (clear) {
                split = x;
                headRight = c[i].x > c[0].x;
            }
        }
    }
    ASSERT_GT(split, 0.0f);
    const auto picture = [split, headRight](float x, float y) {
        const bool onHead = (x > split) == headRight;
        return y < (onHead ? 0.9f : 0.45f) ? 1.0f : 0.0f;
    };
    // The head starts at row 2 of the scan, well below the area's top.
    const float head = 1.0f - 2.0f / 13.0f;
    const testgl::FloatImage image = Render(kRows, s, Paint(s, picture));
    for (int row = 0; row < kRows; ++row) {
        const StrandRef r = Reference(s, row, Sampled(s, picture));
        ASSERT_TRUE(r.settled);
        ASSERT_NE(r.croot.x, SearchCandidates(s, 0.0f, r.epoch, Sampled(s, picture))[0].x);
        const V2 p = Point(image, 0, row);
        const V2 croot = V2{p.x / s.aspect, p.y} - r.scatter;
        EXPECT_NEAR(croot.x, r.croot.x, kRootTolerance) << row;
        EXPECT_EQ((croot.x > split) == headRight, true) << row;
        EXPECT_LE(croot.y, head + kRootTolerance) << row;
        EXPECT_GE(croot.y, head - 0.12f - kRootTolerance) << row;
    }
}

}  // namespace
