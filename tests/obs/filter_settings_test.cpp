// A filter's saved settings read back against the effect's parameter list,
// through OBS's own settings objects: values follow parameter names, so a
// scene saved with one version of an effect keeps its look with the next.
#include <gtest/gtest.h>

#include <cmath>

#include "obs/filter_settings.h"

namespace {

HostParam Param(FFUInt32 index, const char* name, FFUInt32 type, float def) {
    HostParam p;
    p.index = index;
    p.name = name;
    p.type = type;
    p.defaultValue = def;
    return p;
}

// Version 1 of an effect, and version 2 with its parameters reordered, one
// added and an option renamed.
std::vector<HostParam> VersionOne() {
    std::vector<HostParam> params = {Param(0, "Amount", FF_TYPE_STANDARD, 0.2f),
                                     Param(1, "Style", FF_TYPE_OPTION, 0.0f),
                                     Param(2, "Tint", FF_TYPE_RED, 0.1f),
                                     Param(3, "Tint_green", FF_TYPE_GREEN, 0.2f),
                                     Param(4, "Tint_blue", FF_TYPE_BLUE, 0.3f),
                                     Param(5, "Follow", FF_TYPE_BOOLEAN, 1.0f)};
    params[1].options = {"Fall", "Float", "Swirl"};
    params[1].max = 2.0f;
    return params;
}

std::vector<HostParam> VersionTwo() {
    std::vector<HostParam> params = {Param(0, "Follow", FF_TYPE_BOOLEAN, 1.0f),
                                     Param(1, "Glow", FF_TYPE_STANDARD, 0.7f),
                                     Param(2, "Tint", FF_TYPE_RED, 0.1f),
                                     Param(3, "Tint_green", FF_TYPE_GREEN, 0.2f),
                                     Param(4, "Tint_blue", FF_TYPE_BLUE, 0.3f),
                                     Param(5, "Style", FF_TYPE_OPTION, 1.0f),
                                     Param(6, "Amount", FF_TYPE_STANDARD, 0.2f)};
    params[5].options = {"Float", "Swirl", "Tangle"};
    params[5].max = 2.0f;
    return params;
}

class FilterSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // What a user set, as a saved scene holds it.
        obs_data_set_double(settings_, "param:Amount", 0.65);
        obs_data_set_string(settings_, "param:Style", "Swirl");
        obs_data_set_int(settings_, "param:Tint", 0xFF0080FF);  // red 1, green 0.5, blue 0
        obs_data_set_bool(settings_, "param:Follow", false);
    }
    void TearDown() override { obs_data_release(settings_); }

    obs_data_t* settings_ = obs_data_create();
};

TEST_F(FilterSettingsTest, ValuesGoToTheParametersOfTheSameName) {
    const auto params = VersionOne();
    const auto values = ReadControlValues(settings_, LayoutControls(params), params);
    ASSERT_EQ(values.size(), 6u);
    EXPECT_FLOAT_EQ(values[0], 0.65f);
    EXPECT_FLOAT_EQ(values[1], 2.0f);
    EXPECT_FLOAT_EQ(values[2], 1.0f);
    EXPECT_NEAR(values[3], 0.5f, 0.51f / 255.0f);
    EXPECT_FLOAT_EQ(values[4], 0.0f);
    EXPECT_FLOAT_EQ(values[5], 0.0f);
}

TEST_F(FilterSettingsTest, SurviveAnEffectUpdateThatReordersParameters) {
    const auto params = VersionTwo();
    const auto values = ReadControlValues(settings_, LayoutControls(params), params);
    ASSERT_EQ(values.size(), 7u);
    EXPECT_FLOAT_EQ(values[0], 0.0f);   // Follow
    EXPECT_FLOAT_EQ(values[1], 0.7f);   // Glow, new: its default
    EXPECT_FLOAT_EQ(values[2], 1.0f);   // Tint
    EXPECT_FLOAT_EQ(values[4], 0.0f);
    EXPECT_FLOAT_EQ(values[5], 1.0f);   // "Swirl", now the second option
    EXPECT_FLOAT_EQ(values[6], 0.65f);  // Amount
}

TEST_F(FilterSettingsTest, UnsetKeysGiveTheEffectsExactDefaults) {
    obs_data_t* empty = obs_data_create();
    const auto params = VersionOne();
    const auto controls = LayoutControls(params);
    SetControlDefaults(empty, controls);
    const auto values = ReadControlValues(empty, controls, params);
    // Not the colour picker's bytes: 0.1 is not a multiple of 1/255.
    EXPECT_FLOAT_EQ(values[2], 0.1f);
    EXPECT_FLOAT_EQ(values[3], 0.2f);
    EXPECT_FLOAT_EQ(values[0], 0.2f);
    EXPECT_STREQ(obs_data_get_string(empty, "param:Style"), "Fall");
    obs_data_release(empty);
}

TEST_F(FilterSettingsTest, OutOfRangeNumbersAreClampedAndUnknownOptionsFallBack) {
    obs_data_set_double(settings_, "param:Amount", 7.0);
    obs_data_set_string(settings_, "param:Style", "Gone");
    const auto params = VersionOne();
    const auto values = ReadControlValues(settings_, LayoutControls(params), params);
    EXPECT_FLOAT_EQ(values[0], 1.0f);
    EXPECT_FLOAT_EQ(values[1], 0.0f);
}

}  // namespace
