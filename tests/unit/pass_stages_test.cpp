// Which stages a frame keeps in the light and composite programs, and how a
// leaner build's text switches the others off.
#include <gtest/gtest.h>

#include <string>

#include "effect/passes/composite_pass.h"
#include "effect/passes/light_pass.h"
#include "effect/stage_variants.h"

namespace {

struct LightCase {
    const char* label;
    float caustics, wrap, mix;
    unsigned expected;
};

class LightStageChoice : public ::testing::TestWithParam<LightCase> {};

TEST_P(LightStageChoice, KeepsAStageOnlyAboveItsThreshold) {
    const LightCase& c = GetParam();
    EXPECT_EQ(LightStages(c.caustics, c.wrap, c.mix), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LightStageChoice,
    ::testing::Values(LightCase{"BothOn", 0.6f, 0.5f, 1.0f, kLightCaustics | kLightWrap},
                      LightCase{"BothOff", 0.0f, 0.0f, 1.0f, 0u},
                      // The program tests "> 0.001": 0.001 itself is off.
                      LightCase{"AtThreshold", 0.001f, 0.001f, 1.0f, 0u},
                      LightCase{"JustAbove", 0.0011f, 0.0011f, 1.0f, kLightCaustics | kLightWrap},
                      LightCase{"CausticsOnly", 1.0f, 0.0f, 1.0f, kLightCaustics},
                      LightCase{"WrapOnly", 0.0f, 1.0f, 1.0f, kLightWrap},
                      // Nothing reads caustics or glints while the output is the input.
                      LightCase{"MixZero", 1.0f, 1.0f, 0.0f, 0u},
                      LightCase{"MixTiny", 1.0f, 1.0f, 0.0005f, kLightCaustics | kLightWrap}),
    [](const auto& info) { return std::string(info.param.label); });

struct CompositeCase {
    const char* label;
    float mix, drips;
    bool strands;
    float glow;
    unsigned expected;
};

class CompositeStageChoice : public ::testing::TestWithParam<CompositeCase> {};

TEST_P(CompositeStageChoice, KeepsWhatCanChangeAPixel) {
    const CompositeCase& c = GetParam();
    EXPECT_EQ(CompositeStages(c.mix, c.drips, c.strands, c.glow), c.expected);
}

constexpr unsigned kAll = kCompositeEffect | kCompositeDrips | kCompositeStrands | kCompositeGlow;

INSTANTIATE_TEST_SUITE_P(
    Cases, CompositeStageChoice,
    ::testing::Values(
        CompositeCase{"Defaults", 1.0f, 0.35f, true, 0.35f, kAll},
        // Only exactly 0 shows the input alone; any mix above it blends the effect in.
        CompositeCase{"MixZero", 0.0f, 0.35f, true, 0.35f, 0u},
        CompositeCase{"MixTiny", 0.0005f, 0.35f, false, 0.35f,
                      kCompositeEffect | kCompositeDrips},
        // Without strands the glow has nothing to read, whatever its strength.
        CompositeCase{"NoStrands", 1.0f, 0.35f, false, 1.0f, kCompositeEffect | kCompositeDrips},
        CompositeCase{"GlowAtThreshold", 1.0f, 0.35f, true, 0.001f,
                      kCompositeEffect | kCompositeDrips | kCompositeStrands},
        // Any drip strength above 0 may make some column drip at some time.
        CompositeCase{"DripsTiny", 1.0f, 1e-6f, true, 0.35f, kAll},
        CompositeCase{"DripsZero", 1.0f, 0.0f, true, 0.35f,
                      kCompositeEffect | kCompositeStrands | kCompositeGlow}),
    [](const auto& info) { return std::string(info.param.label); });

constexpr const char* kSwitches[] = {"WITH_A", "WITH_B"};
constexpr const char* kText = "#version 410 core\n//#include common\nvoid main() {}\n";

TEST(StageVariantText, DefinesTheLeftOutSwitchesRightAfterTheVersionLine) {
    const StageVariants variants(kText, "test", kSwitches, 2);
    EXPECT_EQ(variants.Text(3u), kText);
    EXPECT_EQ(variants.Text(1u),
              "#version 410 core\n#define WITH_B 0\n//#include common\nvoid main() {}\n");
    EXPECT_EQ(variants.Text(0u), "#version 410 core\n#define WITH_A 0\n#define WITH_B 0\n"
                                 "//#include common\nvoid main() {}\n");
}

}  // namespace
