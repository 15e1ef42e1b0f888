// The flow field pass on the GL context: direction, speed and stream function
// of each part of the field, checked against the closed forms.
#include "pass_fixture.h"
#include "shaders/flow.glsl.h"

namespace {

using passtest::V2;

using FlowSettings = passtest::FlowField;

class FlowPass : public passtest::PassTest {
protected:
    testgl::FloatImage Render(int width, int height, const FlowSettings& s) {
        fx::ShaderProgram& p = Build(silkrun::kFlowFragmentGLSL, "silkrun_flow");
        return testgl::RenderFullscreen(p, width, height, [&] {
            p.SetVec2("uSize", static_cast<float>(width), static_cast<float>(height));
            passtest::SetFlowFieldUniforms(p, s);
        });
    }
};

// The velocity a texel stores as direction times speed.
V2 Velocity(const testgl::Vec4& t) { return V2{t[0], t[1]} * t[2]; }

V2 Uniform(const FlowSettings& s) { return s.down * (s.grav * 1.6f) + s.windDir * (s.wind * 1.6f); }

TEST_F(FlowPass, StillFieldPointsAgainstGravity) {
    for (V2 down : {V2{0.0f, -1.0f}, V2{0.6f, -0.8f}, V2{-1.0f, 0.0f}}) {
        FlowSettings s;
        s.down = down;
        s.time = 3.7f;
        s.kick = 1.0f;
        const testgl::FloatImage image = Render(16, 16, s);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const testgl::Vec4 t = image.at(x, y);
                ASSERT_EQ(t[0], -down.x) << x << "," << y;
                ASSERT_EQ(t[1], -down.y) << x << "," << y;
                ASSERT_EQ(t[2], 0.0f) << x << "," << y;
                ASSERT_EQ(t[3], 0.0f) << x << "," << y;
            }
    }
}

TEST_F(FlowPass, UniformFlowAloneIsConstantWithoutStreamFunction) {
    struct Case {
        float grav, wind;
        V2 down, windDir;
    };
    // The last case has wind exactly cancelling gravity: a stalled field falls
    // back to pointing against gravity.
    const Case cases[] = {{1.0f, 0.0f, {0.0f, -1.0f}, {1.0f, 0.0f}},
                          {0.7f, 0.4f, {0.6f, -0.8f}, {0.8f, 0.6f}},
                          {0.0f, 1.3f, {0.0f, -1.0f}, {-1.0f, 0.0f}},
                          {1.0f, 1.0f, {0.0f, -1.0f}, {0.0f, 1.0f}}};
    for (const Case& c : cases) {
        FlowSettings s;
        s.aspect = 1.7f;
        s.grav = c.grav;
        s.wind = c.wind;
        s.down = c.down;
        s.windDir = c.windDir;
        const V2 u = Uniform(s);
        const float speed = passtest::Length(u);
        const V2 dir = speed > 1e-5f ? u * (1.0f / speed) : s.down * -1.0f;
        const testgl::FloatImage image = Render(16, 8, s);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const testgl::Vec4 t = image.at(x, y);
                ASSERT_NEAR(t[0], dir.x, 1e-6f) << c.grav << " " << c.wind;
                ASSERT_NEAR(t[1], dir.y, 1e-6f) << c.grav << " " << c.wind;
                ASSERT_NEAR(t[2], speed, 1e-6f) << c.grav << " " << c.wind;
                ASSERT_EQ(t[3], 0.0f) << c.grav << " " << c.wind;
            }
    }
}

TEST_F(FlowPass, VortexMatchesItsClosedForm) {
    constexpr int kW = 32;
    constexpr int kH = 24;
    for (float swirl : {1.0f, -0.5f}) {
        FlowSettings s;
        s.aspect = 1.5f;
        s.swirl = swirl;
        // A texel centre, so one texel sits exactly on the vortex's axis.
        s.centre = {16.5f / kW, 9.5f / kH};
        const testgl::FloatImage image = Render(kW, kH, s);
        const float k = swirl * 2.2f;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const V2 uv{(static_cast<float>(x) + 0.5f) / kW,
                            (static_cast<float>(y) + 0.5f) / kH};
                const V2 d{(uv.x - s.centre.x) * s.aspect, uv.y - s.centre.y};
                const float core = passtest::Dot(d, d) * 7.0f + 0.12f;
                const V2 v = V2{-d.y, d.x} * (k / core);
                const float psi = -k / 14.0f * std::log(core);
                const testgl::Vec4 t = image.at(x, y);
                ASSERT_NEAR(Velocity(t).x, v.x, 1e-5f) << x << "," << y;
                ASSERT_NEAR(Velocity(t).y, v.y, 1e-5f) << x << "," << y;
                ASSERT_NEAR(t[3], psi, 1e-5f) << x << "," << y;
            }
        // On the axis: no velocity, so the direction falls back to against
        // gravity, and the stream function's offset is -K/14 ln 0.12.
        const testgl::Vec4 axis = image.at(16, 9);
        EXPECT_EQ(axis[2], 0.0f);
        EXPECT_EQ(axis[0], 0.0f);
        EXPECT_EQ(axis[1], 1.0f);
        EXPECT_NEAR(axis[3], -k / 14.0f * std::log(0.12f), 1e-6f);
        EXPECT_EQ(axis[3] > 0.0f, swirl > 0.0f);
        // Counter-clockwise for a positive swirl: right of the axis the flow goes up.
        EXPECT_EQ(image.at(20, 9)[1] > 0.0f, swirl > 0.0f);
    }
}

TEST_F(FlowPass, BeatKickScalesOnlyTheCurlNoise) {
    struct Case {
        float turb, swirl, grav, factor;
    };
    const Case cases[] = {{0.7f, 0.0f, 0.0f, 3.5f}, {0.0f, 0.8f, 0.5f, 1.0f}};
    for (const Case& c : cases) {
        FlowSettings s;
        s.aspect = 1.3f;
        s.time = 2.25f;
        s.turb = c.turb;
        s.swirl = c.swirl;
        s.grav = c.grav;
        s.kick = 0.0f;
        const testgl::FloatImage calm = Render(24, 16, s);
        s.kick = 1.0f;
        const testgl::FloatImage kicked = Render(24, 16, s);
        for (int y = 0; y < calm.height; ++y)
            for (int x = 0; x < calm.width; ++x) {
                const V2 a = Velocity(calm.at(x, y)) * c.factor;
                const V2 b = Velocity(kicked.at(x, y));
                const float tol = 1e-5f * (1.0f + passtest::Length(a));
                ASSERT_NEAR(b.x, a.x, tol) << x << "," << y;
                ASSERT_NEAR(b.y, a.y, tol) << x << "," << y;
                ASSERT_NEAR(kicked.at(x, y)[3], calm.at(x, y)[3] * c.factor, 1e-5f);
            }
    }
}

// The stored psi leaves out the uniform flow, so its slope reproduces the rest
// of the velocity turned by a right angle: (v - U) = (dpsi/dy, -dpsi/dx).
TEST_F(FlowPass, StreamFunctionSlopeGivesTheCurlAndVortexVelocity) {
    constexpr int kW = 96;
    constexpr int kH = 64;
    FlowSettings s;
    s.aspect = 1.5f;  // square texels in aspect space
    s.time = 1.3f;
    s.turb = 0.4f;
    s.swirl = 0.6f;
    s.grav = 1.0f;
    s.wind = 0.3f;
    s.scale = 1.7f;
    s.down = {0.6f, -0.8f};
    s.centre = {0.4f, 0.55f};
    const testgl::FloatImage image = Render(kW, kH, s);
    const V2 u = Uniform(s);
    const float dx = s.aspect / kW;
    const float dy = 1.0f / kH;

    float largest = 0.0f;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            largest = std::max(largest, passtest::Length(Velocity(image.at(x, y)) - u));
    ASSERT_GT(largest, 0.5f);

    // Central differences over one texel miss a little of the noise's curvature.
    const float tolerance = 0.03f * largest;
    for (int y = 1; y + 1 < kH; ++y)
        for (int x = 1; x + 1 < kW; ++x) {
            const float dpsidx = (image.at(x + 1, y)[3] - image.at(x - 1, y)[3]) / (2.0f * dx);
            const float dpsidy = (image.at(x, y + 1)[3] - image.at(x, y - 1)[3]) / (2.0f * dy);
            const V2 rest = Velocity(image.at(x, y)) - u;
            ASSERT_NEAR(dpsidy, rest.x, tolerance) << x << "," << y;
            ASSERT_NEAR(-dpsidx, rest.y, tolerance) << x << "," << y;
        }
}

}  // namespace
