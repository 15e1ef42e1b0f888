/*
 * Checks how large the strand, comb, light and flow targets become for a given output size and
 * quality, and how option values map to quality tiers. One table of outputs feeds a single
 * parameterised test, which calls the passes' static size functions directly, so no pass object is
 * created. Two further tests probe the flow height by aspect ratio alone and the rounding and
 * clamping of the quality option.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "effect/frame_values.h"
#include "effect/passes/comb_pass.h"
#include "effect/passes/flow_pass.h"
#include "effect/passes/light_pass.h"
#include "effect/passes/strand_pass.h"

namespace {

constexpr Quality kAuto = Quality::kAuto;
constexpr Quality kLow = Quality::kLow;
constexpr Quality kMedium = Quality::kMedium;
constexpr Quality kHigh = Quality::kHigh;
constexpr Quality kFullSize = Quality::kFullSize;

struct SizeCase {
    int width;
    int height;
    Quality quality;
    Size2 strand;
    Size2 comb;
    Size2 light;
    // Only the height is compared for flow; it depends on the aspect ratio and not on the quality.
    int flowHeight;
};

// GoogleTest finds this operator by argument type and prints a failing case with it; without it
// the case would appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const SizeCase& c) {
    return os << c.width << "x" << c.height << " quality " << TierOf(c.quality).name;
}

float AspectOf(int width, int height) {
    // The height is raised to at least 1, so a 0 x 0 output gives aspect 0 instead of NaN, and the
    // table expects the tallest flow target, 512, for it.
    return static_cast<float>(width) / static_cast<float>(std::max(height, 1));
}

class TargetSizes : public ::testing::TestWithParam<SizeCase> {};

// EXPECT rather than ASSERT lets one failing case report all its wrong sizes at once.
TEST_P(TargetSizes, MatchTheOutputAndQuality) {
    const SizeCase c = GetParam();
    const Size2 strand = StrandPass::Size(c.width, c.height, TierOf(c.quality));
    const Size2 comb = CombPass::Size(c.width, c.height, TierOf(c.quality));
    const Size2 light = LightPass::Size(c.width, c.height, TierOf(c.quality));
    EXPECT_EQ(strand.width, c.strand.width);
    EXPECT_EQ(strand.height, c.strand.height);
    EXPECT_EQ(comb.width, c.comb.width);
    EXPECT_EQ(comb.height, c.comb.height);
    EXPECT_EQ(light.width, c.light.width);
    EXPECT_EQ(light.height, c.light.height);
    EXPECT_EQ(FlowPass::Height(AspectOf(c.width, c.height)), c.flowHeight);
}

// Strand sizes follow a cap on the long side, light sizes a cap on the pixel count. At 2048 x 1080
// on auto the light budget is 1920 x 1080 = 2073600 texels, so both sides scale by sqrt(2073600 /
// 2211840), about 0.968, giving 1983 x 1046. Comb sides are halved from the strand size rounding
// down, as in 641 to 320, except on high and full size, where they equal it.
INSTANTIATE_TEST_SUITE_P(
    Outputs, TargetSizes,
    ::testing::Values(
        SizeCase{1920, 1080, kAuto, {1920, 1080}, {960, 540}, {1920, 1080}, 144},
        SizeCase{1920, 1080, kLow, {1280, 720}, {640, 360}, {1280, 720}, 144},
        SizeCase{1920, 1080, kHigh, {1920, 1080}, {1920, 1080}, {1920, 1080}, 144},
        // 4K: each quality caps strand, comb and light differently.
        SizeCase{3840, 2160, kAuto, {2560, 1440}, {1280, 720}, {1920, 1080}, 144},
        SizeCase{3840, 2160, kLow, {1280, 720}, {640, 360}, {1280, 720}, 144},
        SizeCase{3840, 2160, kMedium, {1920, 1080}, {960, 540}, {1920, 1080}, 144},
        SizeCase{3840, 2160, kHigh, {2560, 1440}, {2560, 1440}, {2560, 1440}, 144},
        SizeCase{3840, 2160, kFullSize, {3840, 2160}, {3840, 2160}, {2560, 1440}, 144},
        // Slightly over the light budget: the light texture shrinks, the strands do not.
        SizeCase{2048, 1080, kAuto, {2048, 1080}, {1024, 540}, {1983, 1046}, 135},
        // Portrait: the long side is the height.
        SizeCase{1080, 1920, kAuto, {1080, 1920}, {540, 960}, {1080, 1920}, 455},
        // Halfway cases round away from zero (1281 x 0.5 = 640.5).
        SizeCase{2560, 1281, kLow, {1280, 641}, {640, 320}, {1357, 679}, 128},
        // Tiny outputs: every target keeps its 16-texel floor, and the comb halves
        // only a side that was over 33 before the floor.
        SizeCase{20, 10, kAuto, {20, 16}, {16, 16}, {20, 16}, 128},
        SizeCase{20, 10, kLow, {20, 16}, {16, 16}, {20, 16}, 128},
        SizeCase{20, 10, kMedium, {20, 16}, {16, 16}, {20, 16}, 128},
        SizeCase{20, 10, kHigh, {20, 16}, {20, 16}, {20, 16}, 128},
        SizeCase{20, 10, kFullSize, {20, 16}, {20, 16}, {20, 16}, 128},
        SizeCase{68, 34, kAuto, {68, 34}, {34, 17}, {68, 34}, 128},
        SizeCase{66, 33, kAuto, {66, 33}, {33, 16}, {66, 33}, 128},
        SizeCase{64, 36, kAuto, {64, 36}, {32, 18}, {64, 36}, 144},
        // Nothing to size: no division by zero, every target at its minimum.
        SizeCase{0, 0, kAuto, {16, 16}, {16, 16}, {16, 16}, 512},
        SizeCase{0, 0, kFullSize, {16, 16}, {16, 16}, {16, 16}, 512}));

// The expected height is 256 divided by the aspect, held between 16 and 512: aspect 8 gives 32,
// 0.4 would give 640 and stops at 512, and 40 would give 6.4 and stops at 16.
TEST(FlowHeight, KeepsTexelsSquareWithinItsLimits) {
    struct Case {
        float aspect;
        int height;
    };
    for (const Case c : {Case{1.0f, 256}, Case{2.0f, 128}, Case{0.5f, 512}, Case{0.4f, 512},
                         Case{0.25f, 512}, Case{0.1f, 512}, Case{0.0f, 512}, Case{16.0f, 16},
                         Case{40.0f, 16}, Case{8.0f, 32}})
        EXPECT_EQ(FlowPass::Height(c.aspect), c.height) << "aspect " << c.aspect;
}

TEST(QualityTiers, OptionValuesRoundToTheirTierWithinTheTable) {
    struct Case {
        float value;
        Quality tier;
    };
    // Halves round up, so 0.49 stays on auto and 0.5 becomes low. Values outside the table clamp
    // to its ends: 7 gives full size and -3 gives auto.
    for (const Case c : {Case{0.0f, kAuto}, Case{0.49f, kAuto}, Case{0.5f, kLow},
                         Case{2.6f, kHigh}, Case{4.0f, kFullSize}, Case{7.0f, kFullSize},
                         Case{-3.0f, kAuto}})
        EXPECT_EQ(TierOf(c.value).quality, c.tier) << "value " << c.value;
}

}  // namespace
