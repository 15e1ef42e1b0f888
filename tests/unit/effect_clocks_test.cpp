/*
 * Steps the effect's clocks frame by frame at 60 fps and checks where they stand after a beat or a
 * second. AdvanceFrame moves the kick envelope, flow, life and drip and returns the kick to draw
 * with, while AdvanceCaustic moves the caustic clock alone. State lives in the EffectClocks
 * object, so the clock tests build fresh ones. The last tests pin the noise bytes, whose exact
 * values must not drift.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "effect/effect_clocks.h"
#include "effect/noise_texture.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFlowSpeed = 0.5f;

// One frame without a beat.
float Quiet(EffectClocks& clocks, float beatKick, float dt = kFrame) {
    // The returned kick is the decayed envelope scaled by this frame's beatKick, not by the one in
    // force at the beat.
    return clocks.AdvanceFrame(dt, kFlowSpeed, false, beatKick);
}

TEST(KickEnvelope, FirstBeatFrameSendsTheDecayedKick) {
    EffectClocks clocks;
    const float kick = clocks.AdvanceFrame(kFrame, kFlowSpeed, true, 0.8f);
    // The reset comes before the decay of the same frame: 0.920 of the kick at 60 fps.
    EXPECT_NEAR(kick, 0.8f * std::exp(-5.0f * kFrame), 1e-6f);
    EXPECT_NEAR(kick / 0.8f, 0.920f, 5e-4f);
}

TEST(KickEnvelope, DecaysToUnderOnePercentAfterOneSecond) {
    EffectClocks clocks;
    float kick = clocks.AdvanceFrame(kFrame, kFlowSpeed, true, 1.0f);
    // Starts at 1 because the beat frame has already decayed once: 60 decays in all, exp(-5) or
    // about 0.0067.
    for (int i = 1; i < 60; ++i) kick = Quiet(clocks, 1.0f);
    EXPECT_NEAR(kick, std::exp(-5.0f), 1e-4f);
}

TEST(KickEnvelope, BeatWithoutBeatKickLeavesNothingToRaiseLater) {
    EffectClocks clocks;
    EXPECT_EQ(clocks.AdvanceFrame(kFrame, kFlowSpeed, true, 0.0f), 0.0f);
    EXPECT_EQ(clocks.kickEnvelope, 0.0f);
    // Turning "Beat Kick" up afterwards must not bring back the old beat.
    EXPECT_EQ(Quiet(clocks, 1.0f), 0.0f);
    EXPECT_EQ(Quiet(clocks, 1.0f), 0.0f);
}

TEST(KickEnvelope, BeatDuringDecayRestartsAtFull) {
    EffectClocks clocks;
    clocks.AdvanceFrame(kFrame, kFlowSpeed, true, 1.0f);
    for (int i = 0; i < 20; ++i) Quiet(clocks, 1.0f);
    // Proves the envelope really ran down first: 21 decays leave exp(-1.75), about 0.17.
    ASSERT_LT(clocks.kickEnvelope, 0.25f);
    const float kick = clocks.AdvanceFrame(kFrame, kFlowSpeed, true, 0.5f);
    // The envelope restarts from 1 whatever the Beat Kick; the 0.5 scales only the returned value.
    EXPECT_NEAR(clocks.kickEnvelope, std::exp(-5.0f * kFrame), 1e-6f);
    EXPECT_NEAR(kick, 0.5f * std::exp(-5.0f * kFrame), 1e-6f);
}

TEST(KickEnvelope, LoweringBeatKickScalesTheRunningEnvelope) {
    EffectClocks clocks;
    clocks.AdvanceFrame(kFrame, kFlowSpeed, true, 1.0f);
    const float kick = Quiet(clocks, 0.25f);
    // Two frames of decay, then the new scale: 0.25 × 0.846 is about 0.212.
    EXPECT_NEAR(kick, 0.25f * std::exp(-10.0f * kFrame), 1e-6f);
}

// The expected rates are 0.35 × flowSpeed for flow and 0.4 + flowSpeed for life: speed 0.5 gives
// 0.175 and 0.9.
struct RateCase {
    float flowSpeed;
    float flowPerSecond;
    float lifePerSecond;
};

class ClockRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(ClockRates, AdvanceByTheirRatesPerSecond) {
    const RateCase c = GetParam();
    EffectClocks clocks;
    for (int i = 0; i < 60; ++i) clocks.AdvanceFrame(kFrame, c.flowSpeed, false, 0.0f);
    EXPECT_NEAR(clocks.flow, c.flowPerSecond, 1e-5f);
    EXPECT_NEAR(clocks.life, c.lifePerSecond, 1e-5f);
    // Drip runs at the same rate in all three cases, so Flow Speed must not reach it.
    EXPECT_NEAR(clocks.drip, 0.6f, 1e-5f);
    // The caustic and morph clocks have their own callers.
    EXPECT_EQ(clocks.caustic, 0.0f);
    EXPECT_EQ(clocks.morph, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    FlowSpeeds, ClockRates,
    ::testing::Values(
        // Flow Speed 0: the curl field stands still, yet clumps keep being reborn.
        RateCase{0.0f, 0.0f, 0.4f}, RateCase{0.5f, 0.175f, 0.9f}, RateCase{2.0f, 0.7f, 2.4f}));

TEST(ClockRates, CausticClockFollowsCausticSpeedOnly) {
    struct Case {
        float speed;
        float perSecond;
    };
    // The expected rate is 0.15 + 1.6 × speed, so 0.4 gives 0.79 and speed 0 still creeps.
    for (const Case c : {Case{0.0f, 0.15f}, Case{0.4f, 0.79f}, Case{1.0f, 1.75f}}) {
        EffectClocks clocks;
        for (int i = 0; i < 60; ++i) clocks.AdvanceCaustic(kFrame, c.speed);
        EXPECT_NEAR(clocks.caustic, c.perSecond, 1e-5f) << "speed " << c.speed;
        EXPECT_EQ(clocks.flow, 0.0f);
        EXPECT_EQ(clocks.life, 0.0f);
        EXPECT_EQ(clocks.drip, 0.0f);
    }
}

TEST(NoiseBytes, FollowTheXorshiftSequence) {
    const std::vector<unsigned char> bytes = MakeNoiseBytes();
    ASSERT_EQ(bytes.size(), 65536u);
    const unsigned char first[8] = {225, 139, 100, 0, 242, 254, 138, 18};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], first[i]) << "byte " << i;
    const unsigned char secondRow[4] = {185, 174, 32, 64};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[256 + i], secondRow[i]) << "byte " << 256 + i;
    const unsigned char last[4] = {233, 168, 167, 198};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bytes[65532 + i], last[i]) << "byte " << 65532 + i;
}

TEST(NoiseBytes, AreTheSameOnEveryCall) {
    // A generator that carried its state over from one call to the next would fail here.
    EXPECT_EQ(MakeNoiseBytes(), MakeNoiseBytes());
}

}  // namespace
