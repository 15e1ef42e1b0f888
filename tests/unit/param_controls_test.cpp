// The rules every host uses to turn an effect's parameters into controls:
// the kind each parameter gets, colour triples folded, values held in range.
#include "host/core/param_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Leaves index at the HostParam default, so a test that looks at indices has to set them itself.
HostParam Param(FFUInt32 type, float min = 0.0f, float max = 1.0f, float def = 0.5f,
                std::vector<std::string> options = {}) {
    HostParam p;
    p.type = type;
    p.min = min;
    p.max = max;
    p.defaultValue = def;
    p.options = std::move(options);
    return p;
}

TEST(ParamControls, EachTypeGetsItsKind) {
    const struct {
        HostParam param;
        ControlKind kind;
    } cases[] = {
        {Param(FF_TYPE_STANDARD), ControlKind::Slider},
        {Param(FF_TYPE_HUE), ControlKind::Slider},
        {Param(FF_TYPE_RED), ControlKind::Slider},  // a red on its own
        {Param(FF_TYPE_INTEGER, 0, 10), ControlKind::Integer},
        {Param(FF_TYPE_OPTION, 0, 2, 0, {"A", "B", "C"}), ControlKind::Options},
        {Param(FF_TYPE_OPTION, 0, 2, 0), ControlKind::Integer},  // no names: picked by number
        {Param(FF_TYPE_BOOLEAN), ControlKind::Toggle},
        {Param(FF_TYPE_EVENT), ControlKind::Event},
        {Param(FF_TYPE_TEXT), ControlKind::None},
        {Param(FF_TYPE_FILE), ControlKind::None},
        {Param(FF_TYPE_BUFFER), ControlKind::None},
    };
    // Both checks run on every row. The second derives its answer from the expected kind: sliders,
    // integers, options, toggles and colours would hold a value, events and None would not.
    for (const auto& c : cases) {
        EXPECT_EQ(ControlKindOf(c.param), c.kind) << ParamTypeName(c.param.type);
        EXPECT_EQ(HoldsValue(c.kind), c.kind != ControlKind::Event && c.kind != ControlKind::None);
    }
}

// Only red, green, blue in that order make a colour; anything else stays one
// control per parameter.
TEST(ParamControls, ColourTriplesFoldIntoOneControl) {
    // Kinds and indices run in parallel, one entry per control. A colour takes the index of its
    // red, and later controls keep their own: with red at 1, green and blue at 2 and 3 disappear
    // and the toggle stays at 4. In red, red, green, blue the first red is not followed by green,
    // so it remains a slider and the triple starts at 1.
    const struct {
        std::vector<FFUInt32> types;
        std::vector<ControlKind> kinds;
        std::vector<FFUInt32> indices;
    } cases[] = {
        {{FF_TYPE_RED, FF_TYPE_GREEN, FF_TYPE_BLUE}, {ControlKind::Colour}, {0}},
        {{FF_TYPE_STANDARD, FF_TYPE_RED, FF_TYPE_GREEN, FF_TYPE_BLUE, FF_TYPE_BOOLEAN},
         {ControlKind::Slider, ControlKind::Colour, ControlKind::Toggle},
         {0, 1, 4}},
        {{FF_TYPE_RED, FF_TYPE_GREEN},
         {ControlKind::Slider, ControlKind::Slider},
         {0, 1}},  // cut short by the end
        {{FF_TYPE_RED, FF_TYPE_BLUE, FF_TYPE_GREEN},
         {ControlKind::Slider, ControlKind::Slider, ControlKind::Slider},
         {0, 1, 2}},
        {{FF_TYPE_RED, FF_TYPE_RED, FF_TYPE_GREEN, FF_TYPE_BLUE},
         {ControlKind::Slider, ControlKind::Colour},
         {0, 1}},
    };
    for (const auto& c : cases) {
        std::vector<HostParam> params;
        for (FFUInt32 type : c.types) {
            params.push_back(Param(type));
            // Taken after push_back, so size minus one is the position of the parameter just
            // added.
            params.back().index = static_cast<FFUInt32>(params.size() - 1);
        }
        std::vector<ControlKind> kinds;
        std::vector<FFUInt32> indices;
        // Collecting first and comparing whole vectors also catches a control too many or too few.
        for (const ParamControl& control : ParamControls(params)) {
            kinds.push_back(control.kind);
            indices.push_back(control.index);
        }
        EXPECT_EQ(kinds, c.kinds) << "case of " << c.types.size() << " parameters";
        EXPECT_EQ(indices, c.indices);
    }
}

TEST(ParamControls, ConformClampsAndRoundsByType) {
    // Clamping applies to finite input only: minus infinity gives the default 0.25, not the
    // minimum -2. A range of 1 to -1 works as -1 to 1, so 3 becomes 1. Option, integer and boolean
    // values are also rounded, with 6.5 going up to 7, where rounding halves to even would give 6.
    const struct {
        HostParam param;
        float in, out;
    } cases[] = {
        {Param(FF_TYPE_STANDARD, -2, 2, 0.25f), 5.0f, 2.0f},
        {Param(FF_TYPE_STANDARD, -2, 2, 0.25f), -0.125f, -0.125f},  // inside: exactly kept
        {Param(FF_TYPE_STANDARD, -2, 2, 0.25f), NAN, 0.25f},        // not a number: the default
        {Param(FF_TYPE_STANDARD, -2, 2, 0.25f), -INFINITY, 0.25f},
        {Param(FF_TYPE_STANDARD, 1, -1, 0.0f), 3.0f, 1.0f},  // a range given backwards
        {Param(FF_TYPE_OPTION, 0, 3, 0, {"A", "B", "C", "D"}), 1.4f, 1.0f},
        {Param(FF_TYPE_OPTION, 0, 3, 0, {"A", "B", "C", "D"}), 9.0f, 3.0f},
        {Param(FF_TYPE_BOOLEAN), 0.7f, 1.0f},
        {Param(FF_TYPE_INTEGER, 0, 10), 6.5f, 7.0f},
        {Param(FF_TYPE_RED), 1.5f, 1.0f},
    };
    // The comparison is exact, with no tolerance, so a value inside the range must pass through
    // unaltered to the last bit.
    for (const auto& c : cases)
        EXPECT_EQ(Conform(c.param, c.in), c.out) << ParamTypeName(c.param.type) << " " << c.in;
}

// An option and a toggle read from a value the way Conform rounds it, so the
// panel, OBS and a saved preset show what the effect is given.
TEST(ParamControls, OptionsAndTogglesReadAsConformRoundsThem) {
    const HostParam options = Param(FF_TYPE_OPTION, 0, 2, 0, {"A", "B", "C"});
    const HostParam toggle = Param(FF_TYPE_BOOLEAN);
    for (float v : {-0.6f, -0.4f, 0.0f, 0.49f, 0.5f, 1.5f, 2.4f, 2.6f, 7.0f}) {
        SCOPED_TRACE(v);
        const std::size_t at = OptionAt(options.options, v);
        if (v < -0.5f || v >= 2.5f) {
            EXPECT_EQ(at, options.options.size());
        } else {
            EXPECT_EQ(static_cast<float>(at), Conform(options, v));
        }
        if (v >= 0.0f && v <= 1.0f) {
            EXPECT_EQ(ToggleOn(v), Conform(toggle, v) == 1.0f);
        }
    }
    EXPECT_EQ(OptionAt(options.options, NAN), options.options.size());
    // A name exactly, else in any case.
    const std::vector<std::string> names = {"Wet", "wet", "Dry"};
    EXPECT_EQ(FindOption(names, "wet"), 1u);
    EXPECT_EQ(FindOption(names, "WET"), 0u);
    EXPECT_EQ(FindOption(names, "dry"), 2u);
    EXPECT_EQ(FindOption(names, "Damp"), names.size());
}

}  // namespace
