/*
 * Feeds hand-built parameter lists to LayoutControls and checks the controls that come back. Two
 * positions matter throughout: a control's place in the returned list, and its index, which is the
 * place of the parameter it came from. They part once a colour triple folds into one control or an
 * event drops out. The last test leaves layouts aside and takes a colour through PackColour and
 * UnpackColour.
 */
#include "obs/control_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Range and options keep HostParam's own defaults, so a test that needs others sets them on the
// finished list.
HostParam Param(FFUInt32 index, const char* name, FFUInt32 type, float def = 0.5f,
                const char* group = "") {
    HostParam p;
    p.index = index;
    p.name = name;
    p.type = type;
    p.defaultValue = def;
    p.group = group;
    return p;
}

TEST(ControlLayout, OneControlPerParameterAndOneColourPerTriple) {
    std::vector<HostParam> params = {
        Param(0, "Style", FF_TYPE_OPTION, 1.0f, "Strands"),
        Param(1, "Amount", FF_TYPE_STANDARD, 0.25f, "Strands"),
        Param(2, "Tint", FF_TYPE_RED, 0.9f, "Look"),
        Param(3, "Tint_green", FF_TYPE_GREEN, 0.55f, "Look"),
        Param(4, "Tint_blue", FF_TYPE_BLUE, 0.85f, "Look"),
        Param(5, "Follow", FF_TYPE_BOOLEAN, 1.0f),
        Param(6, "Count", FF_TYPE_INTEGER, 3.0f),
        Param(7, "Fire", FF_TYPE_EVENT),
        Param(8, "Lone Red", FF_TYPE_RED),
    };
    params[0].options = {"Fall", "Float"};
    params[0].max = 1.0f;
    params[6].min = 1.0f;
    params[6].max = 8.0f;

    // Nine parameters give six controls: 2, 3 and 4 fold into one colour and the event at 7 drops
    // out. So Follow, parameter 5, lands in controls[3].
    const std::vector<Control> controls = LayoutControls(params);
    ASSERT_EQ(controls.size(), 6u);
    EXPECT_EQ(controls[0].kind, ControlKind::Options);
    EXPECT_EQ(controls[0].options, params[0].options);
    EXPECT_EQ(controls[0].group, "Strands");
    EXPECT_EQ(controls[1].kind, ControlKind::Slider);
    EXPECT_EQ(controls[1].key, "param:Amount");
    EXPECT_FLOAT_EQ(controls[1].defaults[0], 0.25f);
    EXPECT_EQ(controls[2].kind, ControlKind::Colour);
    EXPECT_EQ(controls[2].index, 2u);
    EXPECT_EQ(controls[2].label, "Tint");
    EXPECT_FLOAT_EQ(controls[2].defaults[1], 0.55f);
    EXPECT_FLOAT_EQ(controls[2].defaults[2], 0.85f);
    EXPECT_EQ(controls[3].kind, ControlKind::Toggle);
    EXPECT_EQ(controls[4].kind, ControlKind::Integer);
    EXPECT_FLOAT_EQ(controls[4].max, 8.0f);
    // An event has no value to hold; a red without its green and blue is a slider.
    EXPECT_EQ(controls[5].kind, ControlKind::Slider);
    EXPECT_EQ(controls[5].index, 8u);
}

TEST(ControlLayout, KeysFollowNamesNotPositions) {
    const std::vector<HostParam> before = {Param(0, "A", FF_TYPE_STANDARD),
                                           Param(1, "B", FF_TYPE_STANDARD)};
    const std::vector<HostParam> after = {Param(0, "B", FF_TYPE_STANDARD),
                                          Param(1, "A", FF_TYPE_STANDARD)};
    const auto first = LayoutControls(before), second = LayoutControls(after);
    // A is first in one list and second in the other. Its key has to match, so that a value stored
    // under it is still found, while index has to follow the move.
    EXPECT_EQ(first[0].key, second[1].key);
    EXPECT_EQ(first[0].index, 0u);
    EXPECT_EQ(second[1].index, 1u);
}

// OBS shows a control's help as its long description: a colour takes its red
// parameter's words, an option list its options' lines, an undescribed one none.
TEST(ControlLayout, EachControlTakesItsParametersDescription) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "control_layout_descriptions.json";
    // The stream is a temporary, so it closes and flushes at the end of this statement, before
    // Load reads the file.
    std::ofstream(file) << R"({"ABCD": {"parameters": {
        "Tint": {"text": "The tint."}, "Tint_green": {"text": "Its green."},
        "Style": {"text": "The style.", "options": [{"name": "Fall", "text": "Down."}]}}}})";
    ParamDescriptions descriptions;
    std::string error;
    ASSERT_TRUE(descriptions.Load({file}, "ABCD", &error)) << error;
    std::filesystem::remove(file);

    std::vector<HostParam> params = {Param(0, "Style", FF_TYPE_OPTION),
                                     Param(1, "Tint", FF_TYPE_RED),
                                     Param(2, "Tint_green", FF_TYPE_GREEN),
                                     Param(3, "Tint_blue", FF_TYPE_BLUE),
                                     Param(4, "Amount", FF_TYPE_STANDARD)};
    params[0].options = {"Fall"};
    const std::vector<Control> controls = LayoutControls(params, descriptions);
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(controls[0].help, "The style.\n\nFall: Down.");
    EXPECT_EQ(controls[1].help, "The tint.");
    EXPECT_EQ(controls[2].help, "");
}

TEST(ControlLayout, ColoursPackAsObsStoresThem) {
    const float rgb[3] = {1.0f, 0.5f, 0.0f};
    // Half of 255 is 127.5, which rounds up to 128, or 0x80. Alpha comes out full although the
    // input has only three channels.
    EXPECT_EQ(PackColour(rgb), 0xFF0080FFu);  // 0xAABBGGRR
    float back[3];
    UnpackColour(PackColour(rgb), back);
    EXPECT_FLOAT_EQ(back[0], 1.0f);
    // 128/255 is about 0.50196, so the error is 0.00196, just inside the limit of 0.002.
    EXPECT_NEAR(back[1], 0.5f, 0.51f / 255.0f);  // rounded to a byte
    EXPECT_FLOAT_EQ(back[2], 0.0f);
}

}  // namespace
