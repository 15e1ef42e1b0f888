#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "effect/styles.h"

namespace {

// One frame as the effect makes it: the morph clock advances, then the style
// is read at the new clock.
StylePreset AdvanceThenResolve(float styleValue, float morphSpeed, float dt, float& morphClock) {
    AdvanceMorph(styleValue, morphSpeed, dt, morphClock);
    return StyleAt(styleValue, morphClock);
}

// Rows of the preset table by name, so expectations read like the style list.
enum Row { kWetFall, kUnderwater, kSwirl, kWind, kTangle };

std::array<float, 10> Fields(const StylePreset& s) {
    return {s.grav, s.turb, s.swirl, s.wind, s.scale, s.turn, s.wave, s.life, s.comb, s.density};
}

const char* const kFieldNames[10] = {"grav", "turb", "swirl", "wind", "scale",
                                     "turn", "wave", "life", "comb", "density"};

void ExpectRow(const StylePreset& got, const StylePreset& want, float tolerance,
               const std::string& where) {
    const auto g = Fields(got);
    const auto w = Fields(want);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(g[i], w[i], tolerance) << where << ", field " << kFieldNames[i];
}

void ExpectHalfway(const StylePreset& got, const StylePreset& a, const StylePreset& b,
                   const std::string& where) {
    const auto g = Fields(got);
    const auto fa = Fields(a);
    const auto fb = Fields(b);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(g[i], 0.5f * (fa[i] + fb[i]), 1e-4f) << where << ", field " << kFieldNames[i];
}

constexpr float kDefaultMorphSpeed = 0.35f;
constexpr float kFrame = 1.0f / 60.0f;

struct FixedStyleCase {
    float styleValue;
    Row row;
    float grav;  // differs in every row, so it names the row independently of the table
};

class FixedStyle : public ::testing::TestWithParam<FixedStyleCase> {};

TEST_P(FixedStyle, GivesItsRowAndFreezesTheMorphClock) {
    const FixedStyleCase c = GetParam();
    float clock = 3.3f;  // mid-cycle, so a moved clock would show
    const StylePreset got = AdvanceThenResolve(c.styleValue, 1.0f, 0.1f, clock);
    ExpectRow(got, kStylePresets[c.row], 0.0f, "style " + std::to_string(c.styleValue));
    EXPECT_EQ(got.grav, c.grav);
    EXPECT_EQ(clock, 3.3f);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, FixedStyle,
    ::testing::Values(FixedStyleCase{1.0f, kWetFall, 1.0f},
                      FixedStyleCase{2.0f, kUnderwater, 0.14f},
                      FixedStyleCase{3.0f, kSwirl, 0.06f}, FixedStyleCase{4.0f, kWind, 0.18f},
                      FixedStyleCase{5.0f, kTangle, 0.04f},
                      // The option is read rounded to the nearest position.
                      FixedStyleCase{0.5f, kWetFall, 1.0f},
                      FixedStyleCase{2.49f, kUnderwater, 0.14f},
                      // Positions beyond the list fall back to the last style.
                      FixedStyleCase{6.0f, kTangle, 0.04f}, FixedStyleCase{40.0f, kTangle, 0.04f}));

TEST(AutoMorph, ClockRateFollowsMorphSpeed) {
    struct Case {
        float speed;
        float slotsPerSecond;
    };
    for (const Case c : {Case{0.0f, 0.03f}, Case{0.35f, 0.1175f}, Case{1.0f, 0.28f}}) {
        float clock = 0.0f;
        AdvanceThenResolve(0.0f, c.speed, 2.0f, clock);
        EXPECT_NEAR(clock, 2.0f * c.slotsPerSecond, 1e-6f) << "speed " << c.speed;
    }
}

TEST(AutoMorph, HoldsWetFallThenBlendsToUnderwaterFloatAtDefaultSpeed) {
    float clock = 0.0f;
    float seconds = 0.0f;
    float lastGrav = 1.0f;
    bool blended = false;
    // Frames at 60 per second from a new effect object.
    while (seconds < 8.60f) {
        const StylePreset s = AdvanceThenResolve(0.0f, kDefaultMorphSpeed, kFrame, clock);
        seconds += kFrame;
        if (seconds < 5.50f) {
            ExpectRow(s, kStylePresets[kWetFall], 0.0f, "hold at " + std::to_string(seconds));
        } else if (seconds > 5.56f && seconds < 8.48f) {
            // Inside the blend: strictly between the rows, moving one way only.
            EXPECT_LT(s.grav, 1.0f) << seconds;
            EXPECT_GT(s.grav, 0.14f) << seconds;
            EXPECT_LE(s.grav, lastGrav) << seconds;
            blended = true;
        } else if (seconds > 8.53f) {
            ExpectRow(s, kStylePresets[kUnderwater], 0.0f,
                      "after blend " + std::to_string(seconds));
        }
        if (::testing::Test::HasFailure()) return;
        lastGrav = s.grav;
    }
    EXPECT_TRUE(blended);
}

TEST(AutoMorph, MiddleOfTheBlendIsHalfway) {
    float clock = 0.825f;  // f = 0.825 gives x = 0.5 and h = 0.5
    const StylePreset s = AdvanceThenResolve(0.0f, kDefaultMorphSpeed, 0.0f, clock);
    EXPECT_NEAR(s.grav, 0.57f, 1e-5f);
    ExpectHalfway(s, kStylePresets[kWetFall], kStylePresets[kUnderwater], "first slot");
}

struct SlotCase {
    int slot;  // 0-based position in the cycle
    Row from;
    Row to;
};

class MorphSlot : public ::testing::TestWithParam<SlotCase> {};

TEST_P(MorphSlot, HoldsItsStyleAndBlendsTowardTheNext) {
    const SlotCase c = GetParam();
    // The clock is never wrapped: later cycles must land on the same slots.
    for (int cycle : {0, 3}) {
        const float base = static_cast<float>(8 * cycle + c.slot);
        const std::string where =
            "slot " + std::to_string(c.slot) + " cycle " + std::to_string(cycle);
        float clock = base + 0.3f;
        ExpectRow(AdvanceThenResolve(0.0f, 0.35f, 0.0f, clock), kStylePresets[c.from], 0.0f,
                  where + " hold");
        clock = base + 0.825f;
        ExpectHalfway(AdvanceThenResolve(0.0f, 0.35f, 0.0f, clock), kStylePresets[c.from],
                      kStylePresets[c.to], where + " mid-blend");
        clock = base + 0.999f;
        ExpectRow(AdvanceThenResolve(0.0f, 0.35f, 0.0f, clock), kStylePresets[c.to], 1e-3f,
                  where + " end");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cycle, MorphSlot,
    ::testing::Values(SlotCase{0, kWetFall, kUnderwater}, SlotCase{1, kUnderwater, kWetFall},
                      SlotCase{2, kWetFall, kSwirl}, SlotCase{3, kSwirl, kWetFall},
                      SlotCase{4, kWetFall, kTangle}, SlotCase{5, kTangle, kWetFall},
                      SlotCase{6, kWetFall, kWind}, SlotCase{7, kWind, kWetFall}));

TEST(AutoMorph, StoresTheClockUnwrapped) {
    float clock = 7.99f;
    const StylePreset s = AdvanceThenResolve(0.0f, 0.35f, 1.0f, clock);
    EXPECT_NEAR(clock, 8.1075f, 1e-5f);
    ExpectRow(s, kStylePresets[kWetFall], 0.0f, "start of the second cycle");
}

TEST(AutoMorph, ValuesChangeContinuouslyAcrossTheWholeCycleAndTheWrap) {
    // Fastest morph, small steps: a wrong row or a jump at a slot boundary
    // shows as a large change between consecutive frames.
    float clock = 0.0f;
    auto previous = Fields(AdvanceThenResolve(0.0f, 1.0f, 0.0f, clock));
    int wraps = 0;
    float lastClock = clock;
    while (clock < 17.0f) {
        const StylePreset s = AdvanceThenResolve(0.0f, 1.0f, 0.01f, clock);
        const auto now = Fields(s);
        for (int i = 0; i < 10; ++i)
            ASSERT_LT(std::fabs(now[i] - previous[i]), 0.03f)
                << kFieldNames[i] << " jumped at clock " << clock;
        // Every row and every blend of them keeps the noise scale positive and
        // the strand count tied to "Strands" alone.
        ASSERT_GE(s.scale, 1.2f - 1e-6f) << "clock " << clock;
        ASSERT_EQ(s.density, 1.0f) << "clock " << clock;
        if (std::floor(clock / 8.0f) != std::floor(lastClock / 8.0f)) ++wraps;
        previous = now;
        lastClock = clock;
    }
    EXPECT_EQ(wraps, 2);
}

TEST(AutoMorph, ReturningFromAFixedStyleResumesMidBlend) {
    float clock = 0.0f;
    AdvanceThenResolve(0.0f, 0.35f, 0.0f, clock);
    clock = 2.825f;  // halfway from Wet Fall to Swirl
    AdvanceThenResolve(4.0f, 0.35f, 5.0f, clock);  // a fixed style for a while
    const StylePreset s = AdvanceThenResolve(0.0f, 0.35f, 0.0f, clock);
    ExpectHalfway(s, kStylePresets[kWetFall], kStylePresets[kSwirl], "resumed");
}

}  // namespace
