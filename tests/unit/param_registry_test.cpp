// Set, get and display of parameter values as a host drives them (codes 8, 9
// and 7), plus the registration helpers that turn real-unit declarations into
// what the kit shows the host.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "effect/silkrun.h"
#include "support/ffgl_host.h"

namespace {

// A Silkrun built without GL, holding the defaults a host applies at
// instantiation, driven only through plugMain.
class SilkrunParams : public ::testing::Test {
protected:
    void SetUp() override {
        const FFUInt32 count = ffhost::Call(FF_GETNUMPARAMETERS, 0).UIntValue;
        ASSERT_EQ(count, 39u);
        for (FFUInt32 i = 0; i < count; ++i) {
            const float value = ffhost::AsFloat(ffhost::Call(FF_GETPARAMETERDEFAULT, i));
            ASSERT_EQ(ffhost::SetParam(id(), i, value), FF_SUCCESS) << "parameter " << i;
        }
    }

    FFInstanceID id() { return static_cast<CFFGLPlugin*>(&effect_); }

    static FFUInt32 Index(const char* name) {
        const int index = ffhost::ParamIndex(name);
        EXPECT_GE(index, 0) << name;
        return static_cast<FFUInt32>(index);
    }

    // Sends raw float bits, as a host packs them into the set structure.
    FFUInt32 SetBits(FFUInt32 index, FFUInt32 bits) {
        SetParameterStruct set{};
        set.ParameterNumber = index;
        set.NewParameterValue.PointerValue = nullptr;
        set.NewParameterValue.UIntValue = bits;
        return ffhost::CallPtr(FF_SETPARAMETER, &set, id()).UIntValue;
    }

    FFUInt32 GetBits(FFUInt32 index) { return ffhost::Call(FF_GETPARAMETER, index, id()).UIntValue; }

    Silkrun effect_;
};

// ---------------------------------------------------------------------------
// Each kind's clamp and display.

struct ClampCase {
    const char* param;
    float sent;
    float held;
    const char* display;
};

std::ostream& operator<<(std::ostream& os, const ClampCase& c) {
    return os << c.param << " <- " << c.sent;
}

class ParamClamp : public SilkrunParams, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(ParamClamp, HoldsAndDisplays) {
    const ClampCase& c = GetParam();
    const FFUInt32 index = Index(c.param);
    EXPECT_EQ(ffhost::SetParam(id(), index, c.sent), FF_SUCCESS);
    EXPECT_EQ(ffhost::GetParam(id(), index), c.held);
    EXPECT_EQ(ffhost::Display(id(), index), c.display);
}

const ClampCase kClampCases[] = {
    // Float: real units, clamped to the declared range.
    {"Direction", 500.0f, 180.0f, "180.00"},
    {"Direction", 270.0f, 180.0f, "180.00"},
    {"Direction", -500.0f, -180.0f, "-180.00"},
    {"Direction", -45.5f, -45.5f, "-45.50"},
    {"Direction", FLT_MAX, 180.0f, "180.00"},
    {"Direction", -FLT_MAX, -180.0f, "-180.00"},
    {"Area Width", 0.01f, 0.02f, "0.02"},
    {"Area Width", 1.5f, 1.5f, "1.50"},
    {"Area Width", 2.0f, 1.5f, "1.50"},
    {"Area Height", 0.0f, 0.02f, "0.02"},
    {"Area Height", 1.2f, 1.2f, "1.20"},
    {"Length", 0.0f, 0.05f, "0.05"},
    {"Flow Speed", 3.0f, 2.0f, "2.00"},
    {"Turbulence", 1.75f, 1.75f, "1.75"},
    {"Mix", -0.5f, 0.0f, "0.00"},
    // Option: a position in [0, n - 1]; fractions stay, the name rounds.
    {"Style", 7.3f, 5.0f, "Tangle"},
    {"Style", -2.0f, 0.0f, "Auto Morph"},
    {"Style", 2.4f, 2.4f, "Underwater Float"},
    {"Style", 2.5f, 2.5f, "Swirl"},
    {"Style", 5.0f, 5.0f, "Tangle"},
    {"Style", 4.6f, 4.6f, "Tangle"},
    {"Hair Color", 7.0f, 7.0f, "Custom"},
    {"Hair Color", 100.0f, 7.0f, "Custom"},
    {"Quality", 4.0f, 4.0f, "Full Size"},
    {"Quality", 0.49f, 0.49f, "Auto"},
    // Toggle: exactly 0 or 1, on only above one half.
    {"Follow Subject", 0.5f, 0.0f, "Off"},
    {"Follow Subject", 0.51f, 1.0f, "On"},
    {"Follow Subject", -3.0f, 0.0f, "Off"},
    {"Follow Subject", 7.0f, 1.0f, "On"},
    // Colour components: [0, 1].
    {"Custom Color", 1.7f, 1.0f, "1.00"},
    {"Custom Color_green", -0.3f, 0.0f, "0.00"},
    {"Caustic Color_blue", 0.25f, 0.25f, "0.25"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, ParamClamp, ::testing::ValuesIn(kClampCases));

// ---------------------------------------------------------------------------
// Values a host must never get in.

TEST_F(SilkrunParams, NonFiniteValuesAreRefusedAndChangeNothing) {
    struct Known {
        const char* param;
        float value;
    };
    const Known knowns[] = {
        {"Direction", -33.0f}, {"Style", 3.0f}, {"Follow Subject", 0.0f}, {"Custom Color_blue", 0.2f}};
    const FFUInt32 nonFinite[] = {
        0x7FC00000u,  // quiet NaN
        0x7F800001u,  // signalling NaN
        0xFFC00000u,  // negative NaN
        0xFFFFFFFFu,  // FF_FAIL read as a float: also a NaN
        0x7F800000u,  // +infinity
        0xFF800000u,  // -infinity
    };
    for (const Known& k : knowns) {
        const FFUInt32 index = Index(k.param);
        ASSERT_EQ(ffhost::SetParam(id(), index, k.value), FF_SUCCESS);
        const std::string shown = ffhost::Display(id(), index);
        for (FFUInt32 bits : nonFinite) {
            SCOPED_TRACE(std::string(k.param) + " bits " + std::to_string(bits));
            EXPECT_EQ(SetBits(index, bits), FF_FAIL);
            EXPECT_EQ(ffhost::GetParam(id(), index), k.value);
            EXPECT_EQ(ffhost::Display(id(), index), shown);
        }
    }
}

TEST_F(SilkrunParams, IndexOutsideTheTable) {
    for (FFUInt32 index : {39u, 40u, 1000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(ffhost::SetParam(id(), index, 0.5f), FF_FAIL);
        const FFMixed got = ffhost::Call(FF_GETPARAMETER, index, id());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(got.PointerValue), 0u) << "get answers 0.0";
        EXPECT_EQ(ffhost::Call(FF_GETPARAMETERDISPLAY, index, id()).PointerValue, nullptr);
    }
    // Nothing inside the table was touched by the refused calls.
    EXPECT_EQ(ffhost::GetParam(id(), 38), 1.0f);
}

// ---------------------------------------------------------------------------
// Round trips: what a host sets is what it reads back, bit for bit.

TEST_F(SilkrunParams, InRangeValuesReadBackExactly) {
    for (FFUInt32 i = 0; i < 39; ++i) {
        const FFUInt32 type = ffhost::Call(FF_GETPARAMETERTYPE, i).UIntValue;
        std::vector<float> values;
        if (type == FF_TYPE_BOOLEAN) {
            values = {0.0f, 1.0f};
        } else if (type == FF_TYPE_OPTION) {
            const float last =
                static_cast<float>(ffhost::Call(FF_GET_NUM_PARAMETER_ELEMENTS, i).UIntValue) - 1.0f;
            values = {0.0f, 1.0f / 3.0f, 2.4f, std::nextafter(last, 0.0f), last};
        } else {
            GetRangeStruct range{};
            range.parameterNumber = i;
            ffhost::CallPtr(FF_GET_RANGE, &range);
            const float lo = range.range.min;
            const float hi = range.range.max;
            values = {lo, hi, std::nextafter(lo, hi), std::nextafter(hi, lo),
                      lo + (hi - lo) * 0.3711f, lo + (hi - lo) / 3.0f};
            if (lo == 0.0f) values.push_back(std::numeric_limits<float>::denorm_min());
        }
        for (float v : values) {
            ASSERT_EQ(ffhost::SetParam(id(), i, v), FF_SUCCESS);
            EXPECT_EQ(GetBits(i), ffhost::FloatBits(v)) << "parameter " << i << " value " << v;
        }
    }
}

// ---------------------------------------------------------------------------
// Display text lifetime.

TEST_F(SilkrunParams, DisplayTextSurvivesCallsForOtherIndices) {
    const FFUInt32 style = Index("Style");
    const FFUInt32 mix = Index("Mix");
    ASSERT_EQ(ffhost::SetParam(id(), style, 3.0f), FF_SUCCESS);
    const auto* text =
        static_cast<const char*>(ffhost::Call(FF_GETPARAMETERDISPLAY, style, id()).PointerValue);
    ASSERT_NE(text, nullptr);
    ASSERT_STREQ(text, "Swirl");

    // A host typically walks every parameter's display before drawing any of them.
    for (FFUInt32 i = 0; i < 39; ++i) {
        if (i == style) continue;
        ASSERT_EQ(ffhost::SetParam(id(), i, 0.77f), FF_SUCCESS);
        ASSERT_NE(ffhost::Call(FF_GETPARAMETERDISPLAY, i, id()).PointerValue, nullptr);
    }
    ASSERT_EQ(ffhost::SetParam(id(), mix, 0.125f), FF_SUCCESS);
    EXPECT_STREQ(text, "Swirl");

    // Setting the value alone does not rewrite the text already handed out.
    ASSERT_EQ(ffhost::SetParam(id(), style, 1.0f), FF_SUCCESS);
    EXPECT_STREQ(text, "Swirl");
    EXPECT_EQ(ffhost::Display(id(), style), "Wet Fall");
}

// ---------------------------------------------------------------------------
// Registration: the kit must end up holding real-unit defaults and ranges, and
// colours must spread over three consecutive indices.

class RegistrationEffect : public fx::FxPlugin {
public:
    RegistrationEffect() {
        angle = AddFloatParam("Angle", 90.0f, -180.0f, 180.0f, "Shape");
        mode = AddOptionParam("Mode", {"A", "B", "C"}, 2, "Shape");
        active = AddToggleParam("Active", false, nullptr);
        tint = AddColorParam("Tint", 0.25f, 0.5f, 0.75f, "Look");
        gain = AddFloatParam("Gain", 3.0f, 0.0f, 1.0f, "Look");
        FinishParams();
    }
    bool CreateGLResources() override { return true; }
    void ReleaseGLResources() override {}
    void RenderFrame(const fx::FrameContext&) override {}

    int angle, mode, active, tint, gain;
};

struct DeclaredCase {
    int RegistrationEffect::*index;
    int offset;  // within a colour
    const char* name;
    FFUInt32 type;
    float defaultValue;
    float min, max;
    const char* group;
};

TEST(ParamRegistration, KitHoldsWhatTheHostMustSee) {
    RegistrationEffect effect;
    const DeclaredCase cases[] = {
        {&RegistrationEffect::angle, 0, "Angle", FF_TYPE_STANDARD, 90.0f, -180.0f, 180.0f, "Shape"},
        {&RegistrationEffect::mode, 0, "Mode", FF_TYPE_OPTION, 2.0f, 0.0f, 1.0f, "Shape"},
        {&RegistrationEffect::active, 0, "Active", FF_TYPE_BOOLEAN, 0.0f, 0.0f, 1.0f, ""},
        {&RegistrationEffect::tint, 0, "Tint", FF_TYPE_RED, 0.25f, 0.0f, 1.0f, "Look"},
        {&RegistrationEffect::tint, 1, "Tint_green", FF_TYPE_GREEN, 0.5f, 0.0f, 1.0f, "Look"},
        {&RegistrationEffect::tint, 2, "Tint_blue", FF_TYPE_BLUE, 0.75f, 0.0f, 1.0f, "Look"},
        // A default outside the range is declared as given; only set clamps.
        {&RegistrationEffect::gain, 0, "Gain", FF_TYPE_STANDARD, 3.0f, 0.0f, 1.0f, "Look"},
    };
    ASSERT_EQ(effect.ParamCount(), 7u);
    for (const DeclaredCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto index = static_cast<FFUInt32>(effect.*c.index + c.offset);
        const FFGLParamInfo* info = effect.ParamInfo(index);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->name, c.name);
        EXPECT_EQ(info->type, c.type);
        EXPECT_EQ(info->defaultValue, c.defaultValue);
        EXPECT_EQ(info->min, c.min);
        EXPECT_EQ(info->max, c.max);
        EXPECT_EQ(info->group, c.group);
        EXPECT_EQ(info->displayName, "");
        // Until the host sets it, the value is the unclamped default.
        EXPECT_EQ(effect.GetFloatParameter(index), c.defaultValue);
    }
    // Indices run in registration order without gaps.
    EXPECT_EQ(effect.angle, 0);
    EXPECT_EQ(effect.mode, 1);
    EXPECT_EQ(effect.active, 2);
    EXPECT_EQ(effect.tint, 3);
    EXPECT_EQ(effect.gain, 6);

    // The instantiation pass through set brings the stray default into range.
    EXPECT_EQ(effect.SetFloatParameter(static_cast<FFUInt32>(effect.gain), 3.0f), FF_SUCCESS);
    EXPECT_EQ(effect.GetFloatParameter(static_cast<FFUInt32>(effect.gain)), 1.0f);
}

TEST(ParamRegistryDirect, OptionPositionOutsideTheList) {
    // The registry alone, with an option value that set would never store:
    // a default past the last option must still display safely.
    fx::ParamRegistry registry;
    registry.Add(fx::ParamRecord{fx::ParamKind::Option, "Mode", 0.0f, 1.0f, {"A", "B"}}, 4.0f);
    registry.Add(fx::ParamRecord{fx::ParamKind::Option, "Low", 0.0f, 1.0f, {"A", "B"}}, -3.0f);
    // Rounding truncates toward zero, so a little below 0 still names option 0.
    registry.Add(fx::ParamRecord{fx::ParamKind::Option, "Near", 0.0f, 1.0f, {"A", "B"}}, -0.9f);
    registry.Finish();
    const char* high = registry.Display(0);
    ASSERT_NE(high, nullptr);
    EXPECT_STREQ(high, "");
    const char* low = registry.Display(1);
    ASSERT_NE(low, nullptr);
    EXPECT_STREQ(low, "");
    const char* near = registry.Display(2);
    ASSERT_NE(near, nullptr);
    EXPECT_STREQ(near, "A");
}

}  // namespace
