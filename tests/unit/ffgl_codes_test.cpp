// What a host sees for each FFGL function code, asked through plugMain exactly
// as a host asks. Per-instance codes run on a Silkrun built without GL: the
// dispatcher only needs the instance pointer.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "effect/silkrun.h"
#include "support/ffgl_host.h"

namespace {

// Sizes kParams and doubles as the first index out of range; the last valid parameter is 38.
constexpr FFUInt32 kParamCount = 39;

// The whole 64-bit answer: numbers must leave the upper half zero.
std::uint64_t Wide(FFMixed m) { return reinterpret_cast<std::uintptr_t>(m.PointerValue); }

// The handle is untyped, so the cast to the base class must come first: the dispatcher reads the
// pointer back as that base, whose address need not equal the Silkrun's own.
FFInstanceID Handle(Silkrun& effect) { return static_cast<CFFGLPlugin*>(&effect); }

// The host's own step at instantiation: every default through the set code.
void ApplyDefaults(FFInstanceID instance) {
    // The count comes from the plugin, not from kParamCount, since a host has nothing else to go
    // by.
    const FFUInt32 count = ffhost::Call(FF_GETNUMPARAMETERS, 0).UIntValue;
    for (FFUInt32 i = 0; i < count; ++i) {
        const float value = ffhost::AsFloat(ffhost::Call(FF_GETPARAMETERDEFAULT, i));
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller
        // still runs its own checks.
        ASSERT_EQ(ffhost::SetParam(instance, i, value), FF_SUCCESS) << "parameter " << i;
    }
}

// ---------------------------------------------------------------------------
// Codes answered without an instance.

struct NumberCase {
    // Becomes the test name's suffix, so labels must be unique and hold only letters, digits and
    // underscores.
    const char* label;
    FFUInt32 code;
    FFUInt32 input;
    FFUInt32 expected;
};

// Lets GoogleTest print a failing case by its label instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& os, const NumberCase& c) { return os << c.label; }

class PluginWideCode : public ::testing::TestWithParam<NumberCase> {};

TEST_P(PluginWideCode, AnswersTheHostsNumber) {
    const NumberCase& c = GetParam();
    // The expected value is widened with zeros, so an answer sign-extended to 64 bits, or one with
    // leftovers in the upper half, does not match.
    EXPECT_EQ(Wide(ffhost::Call(c.code, c.input)), std::uint64_t{c.expected});
}

// Two kinds of unknown are told apart here: an unknown capability is answered with 0, meaning not
// supported, while an unknown function code is answered with FF_FAIL. Parameter indexes are tried
// at both ends, with kParamCount as the first one that must fail.
const NumberCase kPluginWideCases[] = {
    {"ParamCount", FF_GETNUMPARAMETERS, 0, kParamCount},
    {"CapsSetTime", FF_GETPLUGINCAPS, FF_CAP_SET_TIME, 1},
    {"CapsMinInputs", FF_GETPLUGINCAPS, FF_CAP_MINIMUM_INPUT_FRAMES, 1},
    {"CapsMaxInputs", FF_GETPLUGINCAPS, FF_CAP_MAXIMUM_INPUT_FRAMES, 1},
    {"CapsTopLeftOrientation", FF_GETPLUGINCAPS, FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION, 0},
    {"CapsUnknownZero", FF_GETPLUGINCAPS, 0, 0},
    {"CapsUnknownLarge", FF_GETPLUGINCAPS, 1234, 0},
    {"EnableTopLeftOrientation", FF_ENABLE_PLUGIN_CAP, FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION,
     FF_FAIL},
    {"EnableSetTime", FF_ENABLE_PLUGIN_CAP, FF_CAP_SET_TIME, FF_FAIL},
    {"TypeFirst", FF_GETPARAMETERTYPE, 0, FF_TYPE_OPTION},
    {"TypeOutOfRange", FF_GETPARAMETERTYPE, kParamCount, FF_FAIL},
    {"UsageFirst", FF_GET_PARAMETER_USAGE, 0, FF_USAGE_STANDARD},
    {"UsageLast", FF_GET_PARAMETER_USAGE, kParamCount - 1, FF_USAGE_STANDARD},
    {"VisibleFirst", FF_GET_PARAM_VISIBILITY, 0, 1},
    {"VisibleLast", FF_GET_PARAM_VISIBILITY, kParamCount - 1, 1},
    {"FileExtensionCount", FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, 0, 0},
    {"FileExtensionName", FF_GET_FILE_PARAMETER_EXTENSION, 0, 0},
    {"SeparatorCount", FF_GET_NUM_ELEMENT_SEPARATORS, 0, 0},
    {"SeparatorIndex", FF_GET_SEPARATORELEMENT_INDEX, 0, FF_FAIL},
    {"Thumbnail", FF_GET_THUMBNAIL, 0, FF_FAIL},
    {"KitExtension", FF_KIT_EXTENSION, 0, 0},
    {"Initialise", FF_INITIALISE_V2, 0, FF_SUCCESS},
    {"RetiredInitialise1", 1, 0, FF_FAIL},
    {"RetiredCode3", 3, 0, FF_FAIL},
    {"RetiredCpuFrame11", 11, 0, FF_FAIL},
    {"RetiredCpuFrame12", 12, 0, FF_FAIL},
    {"RetiredCpuFrame14", 14, 0, FF_FAIL},
    {"Unassigned24", 24, 0, FF_FAIL},
    {"Unassigned25", 25, 0, FF_FAIL},
    {"Unassigned26", 26, 0, FF_FAIL},
    {"Unassigned27", 27, 0, FF_FAIL},
    {"Unassigned28", 28, 0, FF_FAIL},
    {"Unassigned29", 29, 0, FF_FAIL},
    {"Unassigned30", 30, 0, FF_FAIL},
    {"Above51", 52, 0, FF_FAIL},
    {"FarAbove51", 1000, 0, FF_FAIL},
    {"AllBitsCode", 0xFFFFFFFFu, 0, FF_FAIL},
};

INSTANTIATE_TEST_SUITE_P(Codes, PluginWideCode, ::testing::ValuesIn(kPluginWideCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Every code that works on an instance must refuse a null handle, whatever the
// input, rather than dereference it.
class NullInstanceCode : public ::testing::TestWithParam<FFUInt32> {};

// Two calls per code: one with the number 0 as input, which is also a null pointer to a code that
// expects a structure, and one with a pointer to real memory. Both must fail on the instance
// alone, so the dispatcher has to check the handle before it touches the input.
TEST_P(NullInstanceCode, Fails) {
    const FFUInt32 code = GetParam();
    EXPECT_EQ(Wide(ffhost::Call(code, 0, nullptr)), std::uint64_t{FF_FAIL});

    // A well-formed input structure does not make a null instance usable.
    std::vector<unsigned char> block(64, 0);
    // The block is zeroed and handed to all the codes alike, whatever structure they take; with no
    // instance its contents must not matter.
    EXPECT_EQ(Wide(ffhost::CallPtr(code, block.data(), nullptr)), std::uint64_t{FF_FAIL});
}

// The list is kept by hand: a new code that works on an instance is covered only once it is added
// here.
INSTANTIATE_TEST_SUITE_P(
    Codes, NullInstanceCode,
    ::testing::Values(FF_GETPARAMETERDISPLAY, FF_SETPARAMETER, FF_GETPARAMETER, FF_GETINPUTSTATUS,
                      FF_PROCESSOPENGL, FF_DEINSTANTIATEGL, FF_SETTIME, FF_CONNECT,
                      FF_DISCONNECT, FF_RESIZE, FF_SET_PARAMETER_ELEMENT_VALUE,
                      FF_SET_BEATINFO, FF_SET_HOSTINFO, FF_SET_SAMPLERATE,
                      FF_GET_PARAM_EVENTS, FF_GET_PARAMETER_DISPLAY_NAME));

TEST(PluginWide, ExtendedInformation) {
    // The answer is a pointer to a structure the plugin owns, so the test reads it and frees
    // nothing.
    const auto* info = static_cast<const PluginExtendedInfoStruct*>(
        ffhost::Call(FF_GETEXTENDEDINFO, 0).PointerValue);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->PluginMajorVersion, 1u);
    EXPECT_EQ(info->PluginMinorVersion, 0u);
    ASSERT_NE(info->Description, nullptr);
    EXPECT_STREQ(info->Description,
                 "Wet glossy hair strands flowing over the performer with rainbow fringes, "
                 "water caustics and drips.");
    ASSERT_NE(info->About, nullptr);
    EXPECT_STREQ(info->About, "Qimlab Silkrun 1.0");
    // Size and block must agree: no extra data means a size of 0 together with a null pointer.
    EXPECT_EQ(info->FreeFrameExtendedDataSize, 0u);
    EXPECT_EQ(info->FreeFrameExtendedDataBlock, nullptr);
}

TEST(PluginWide, DeinitialiseThenQueriesRecreateThePrototype) {
    // Hosts ask parameter questions before any initialise, and again after a
    // de-initialise: the prototype must come back on demand each time.
    for (int round = 0; round < 2; ++round) {
        // The second round de-initialises a prototype that the first round's queries brought back,
        // so a rebuild that works only once would fail.
        EXPECT_EQ(Wide(ffhost::Call(FF_DEINITIALISE, 0)), std::uint64_t{FF_SUCCESS});
        EXPECT_EQ(Wide(ffhost::Call(FF_GETNUMPARAMETERS, 0)), std::uint64_t{kParamCount});
        EXPECT_EQ(ffhost::ParamName(0), "Style");
    }
    // From here a different query comes first after each de-initialise, a group name and then a
    // capability, because each path has to recreate the prototype by itself. Two de-initialises
    // with one query between them must both succeed.
    EXPECT_EQ(Wide(ffhost::Call(FF_DEINITIALISE, 0)), std::uint64_t{FF_SUCCESS});
    EXPECT_EQ(ffhost::Group(38), "Output");
    EXPECT_EQ(Wide(ffhost::Call(FF_DEINITIALISE, 0)), std::uint64_t{FF_SUCCESS});
    EXPECT_EQ(Wide(ffhost::Call(FF_GETPLUGINCAPS, FF_CAP_MAXIMUM_INPUT_FRAMES)), 1u);
    EXPECT_EQ(Wide(ffhost::Call(FF_INITIALISE_V2, 0)), std::uint64_t{FF_SUCCESS});
    // Initialising again while already initialised must succeed too, and it leaves the plugin
    // initialised for the tests that follow in the same process.
    EXPECT_EQ(Wide(ffhost::Call(FF_INITIALISE_V2, 0)), std::uint64_t{FF_SUCCESS});
}

TEST(PluginWide, ThumbnailReportsNoPicture) {
    // The size starts at 640 × 480 so that the zeros below can only have been written by the call.
    // Failing is not enough: a host that reads the size must find no picture there.
    GetThumbnailStruct thumbnail{640, 480, nullptr};
    EXPECT_EQ(Wide(ffhost::CallPtr(FF_GET_THUMBNAIL, &thumbnail)), std::uint64_t{FF_FAIL});
    EXPECT_EQ(thumbnail.width, 0u);
    EXPECT_EQ(thumbnail.height, 0u);
}

// ---------------------------------------------------------------------------
// The parameter table as a host reads it.

struct ParamRow {
    const char* name;
    FFUInt32 type;
    const char* group;
    // In the parameter's own units, not scaled to 0..1: Flow Speed starts at 0.5 in a range of 0
    // to 2.
    float defaultValue;
    float min;  // range the host reads (code 41)
    float max;
    // The number of choices for an option, 0 for a toggle, and 1 for ranged and colour parameters.
    FFUInt32 elements;
    const char* display;  // after the defaults were applied
};

constexpr FFUInt32 kStd = FF_TYPE_STANDARD;

// A row's position is its parameter index, and tests below use indexes such as 13, 16, 26, 37 and
// 38 directly, so an inserted row shifts them. An option's range stays 0 to 1 although its values
// are positions: Style has six elements, valued 0 to 5. The array is sized by kParamCount, so a
// missing row would leave a null name at the end.
const ParamRow kParams[kParamCount] = {
    {"Style", FF_TYPE_OPTION, "Strands", 0.0f, 0.0f, 1.0f, 6, "Auto Morph"},
    {"Morph Speed", kStd, "Strands", 0.35f, 0.0f, 1.0f, 1, "0.35"},
    {"Strands", kStd, "Strands", 0.09f, 0.0f, 1.0f, 1, "0.09"},
    {"Length", kStd, "Strands", 0.45f, 0.05f, 1.0f, 1, "0.45"},
    {"Thickness", kStd, "Strands", 0.65f, 0.0f, 1.0f, 1, "0.65"},
    {"Flow Speed", kStd, "Strands", 0.5f, 0.0f, 2.0f, 1, "0.50"},
    {"Turbulence", kStd, "Strands", 1.0f, 0.0f, 2.0f, 1, "1.00"},
    {"Clumping", kStd, "Strands", 0.8f, 0.0f, 1.0f, 1, "0.80"},
    {"Direction", kStd, "Strands", 0.0f, -180.0f, 180.0f, 1, "0.00"},
    {"Area X", kStd, "Strands", 0.5f, 0.0f, 1.0f, 1, "0.50"},
    {"Area Y", kStd, "Strands", 0.62f, 0.0f, 1.0f, 1, "0.62"},
    {"Area Width", kStd, "Strands", 0.6f, 0.02f, 1.5f, 1, "0.60"},
    {"Area Height", kStd, "Strands", 0.72f, 0.02f, 1.5f, 1, "0.72"},
    {"Follow Subject", FF_TYPE_BOOLEAN, "Strands", 1.0f, 0.0f, 1.0f, 0, "On"},
    {"Comb Picture", kStd, "Strands", 0.15f, 0.0f, 1.0f, 1, "0.15"},
    {"Comb Length", kStd, "Strands", 0.4f, 0.0f, 1.0f, 1, "0.40"},
    {"Hair Color", FF_TYPE_OPTION, "Hair Look", 0.0f, 0.0f, 1.0f, 8, "Picture Mix"},
    {"Custom Color", FF_TYPE_RED, "Hair Look", 0.9f, 0.0f, 1.0f, 1, "0.90"},
    {"Custom Color_green", FF_TYPE_GREEN, "Hair Look", 0.55f, 0.0f, 1.0f, 1, "0.55"},
    {"Custom Color_blue", FF_TYPE_BLUE, "Hair Look", 0.85f, 0.0f, 1.0f, 1, "0.85"},
    {"Dark Strands", kStd, "Hair Look", 0.3f, 0.0f, 1.0f, 1, "0.30"},
    {"Color Drag", kStd, "Hair Look", 0.55f, 0.0f, 1.0f, 1, "0.55"},
    {"Shine", kStd, "Hair Look", 0.65f, 0.0f, 1.0f, 1, "0.65"},
    {"Rainbow Split", kStd, "Hair Look", 0.6f, 0.0f, 1.0f, 1, "0.60"},
    {"Glow", kStd, "Hair Look", 0.12f, 0.0f, 1.0f, 1, "0.12"},
    {"Strand Opacity", kStd, "Hair Look", 0.92f, 0.0f, 1.0f, 1, "0.92"},
    {"Caustics", kStd, "Water", 0.3f, 0.0f, 1.0f, 1, "0.30"},
    {"Wrap Shine", kStd, "Water", 0.1f, 0.0f, 1.0f, 1, "0.10"},
    {"Caustic Scale", kStd, "Water", 0.45f, 0.0f, 1.0f, 1, "0.45"},
    {"Caustic Speed", kStd, "Water", 0.4f, 0.0f, 1.0f, 1, "0.40"},
    {"Caustic Color", FF_TYPE_RED, "Water", 0.93f, 0.0f, 1.0f, 1, "0.93"},
    {"Caustic Color_green", FF_TYPE_GREEN, "Water", 1.0f, 0.0f, 1.0f, 1, "1.00"},
    {"Caustic Color_blue", FF_TYPE_BLUE, "Water", 1.0f, 0.0f, 1.0f, 1, "1.00"},
    {"Refraction", kStd, "Water", 0.35f, 0.0f, 1.0f, 1, "0.35"},
    {"Drips", kStd, "Water", 0.35f, 0.0f, 1.0f, 1, "0.35"},
    {"Wet Grade", kStd, "Water", 0.6f, 0.0f, 1.0f, 1, "0.60"},
    {"Beat Kick", kStd, "Output", 0.0f, 0.0f, 1.0f, 1, "0.00"},
    {"Quality", FF_TYPE_OPTION, "Output", 0.0f, 0.0f, 1.0f, 5, "Auto"},
    {"Mix", kStd, "Output", 1.0f, 0.0f, 1.0f, 1, "1.00"},
};

// The parameter is an index, not a row, because the index is what the host passes; Row() finds the
// expectations that belong to it.
class ParameterTable : public ::testing::TestWithParam<FFUInt32> {
protected:
    const ParamRow& Row() const { return kParams[GetParam()]; }
};

TEST_P(ParameterTable, NameTypeAndUsage) {
    const FFUInt32 i = GetParam();
    EXPECT_EQ(ffhost::ParamName(i), Row().name);
    EXPECT_EQ(Wide(ffhost::Call(FF_GETPARAMETERTYPE, i)), std::uint64_t{Row().type});
}

TEST_P(ParameterTable, DefaultInRealUnits) {
    const FFMixed m = ffhost::Call(FF_GETPARAMETERDEFAULT, GetParam());
    // Compares bits, not rounded values, so the default must be the very float written in the
    // table.
    EXPECT_EQ(m.UIntValue, ffhost::FloatBits(Row().defaultValue))
        << "got " << ffhost::AsFloat(m);
}

TEST_P(ParameterTable, Range) {
    GetRangeStruct query{};
    query.parameterNumber = GetParam();
    // No row has -7 as a bound, so a query the plugin left unwritten cannot pass.
    query.range = {-7.0f, -7.0f};
    ffhost::CallPtr(FF_GET_RANGE, &query);
    EXPECT_EQ(query.range.min, Row().min);
    EXPECT_EQ(query.range.max, Row().max);
}

TEST_P(ParameterTable, Group) { EXPECT_EQ(ffhost::Group(GetParam()), Row().group); }

TEST_P(ParameterTable, Elements) {
    const FFUInt32 i = GetParam();
    EXPECT_EQ(Wide(ffhost::Call(FF_GET_NUM_PARAMETER_ELEMENTS, i)),
              std::uint64_t{Row().elements});
    // Options and the toggle stop here; OptionElementsAreNamedPositions and ToggleHasNoElements
    // check their elements.
    if (Row().type == FF_TYPE_OPTION || Row().type == FF_TYPE_BOOLEAN) return;

    // Ranged and colour parameters show one unnamed element of value 0.
    GetParameterElementNameStruct name{i, 0};
    const auto* text =
        static_cast<const char*>(ffhost::CallPtr(FF_GET_PARAMETER_ELEMENT_NAME, &name).PointerValue);
    // Null and empty mean different things: element 0 exists and has an empty name, while element
    // 1 below does not exist and gives null.
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    GetParameterElementValueStruct value{i, 0};
    // The single element's value is 0 whatever the default is: Length starts at 0.45 and still
    // shows 0 here.
    EXPECT_EQ(ffhost::CallPtr(FF_GET_PARAMETER_ELEMENT_VALUE, &value).UIntValue,
              ffhost::FloatBits(0.0f));
    GetParameterElementNameStruct beyond{i, 1};
    EXPECT_EQ(ffhost::CallPtr(FF_GET_PARAMETER_ELEMENT_NAME, &beyond).PointerValue, nullptr);
}

TEST_P(ParameterTable, InstanceStartsFromTheDefault) {
    // A new instance for each parameter, set up in the host's order: defaults read from the
    // plugin, sent through the set code, then read back. This also shows that setting the later
    // parameters does not disturb an earlier one.
    Silkrun effect;
    ApplyDefaults(Handle(effect));
    const FFUInt32 i = GetParam();
    EXPECT_EQ(ffhost::Call(FF_GETPARAMETER, i, Handle(effect)).UIntValue,
              ffhost::FloatBits(Row().defaultValue));
    // The text depends on the type: two decimals for a number, the element's name for an option
    // ("Auto Morph" for 0), and "On" for the toggle at 1.
    EXPECT_EQ(ffhost::Display(Handle(effect), i), Row().display);
}

// The range leaves out its end, so it runs over the indexes 0 to 38.
INSTANTIATE_TEST_SUITE_P(AllParameters, ParameterTable, ::testing::Range(0u, kParamCount),
                         [](const auto& info) {
                             // Test names may not hold spaces, so "Custom Color" at index 17
                             // becomes "17_Custom_Color". The index in front keeps names apart
                             // even if two parameters read the same after the replacement.
                             std::string name = kParams[info.param].name;
                             // The cast to unsigned char is needed because std::isalnum is
                             // undefined for negative values other than EOF.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return std::to_string(info.param) + "_" + name;
                         });

TEST(ParameterQueries, IndexBeyondTheTable) {
    EXPECT_EQ(ffhost::Call(FF_GETPARAMETERNAME, kParamCount).PointerValue, nullptr);
    // All bits set would be -1 in a signed comparison and slip under the upper bound, so it is
    // tried besides the first index past the end.
    EXPECT_EQ(ffhost::Call(FF_GETPARAMETERNAME, 0xFFFFFFFFu).PointerValue, nullptr);

    for (FFUInt32 index : {kParamCount, 1000u, 0xFFFFFFFFu}) {
        GetRangeStruct query{};
        query.parameterNumber = index;
        query.range = {-7.0f, -7.0f};
        ffhost::CallPtr(FF_GET_RANGE, &query);
        // An unknown index is answered with the plain range 0 to 1; the -7 must be overwritten,
        // not left as it was.
        EXPECT_EQ(query.range.min, 0.0f) << index;
        EXPECT_EQ(query.range.max, 1.0f) << index;

        GetParameterElementNameStruct name{index, 0};
        EXPECT_EQ(ffhost::CallPtr(FF_GET_PARAMETER_ELEMENT_NAME, &name).PointerValue, nullptr);
    }
}

// The names stand in element order, since a name's position is also the value that selects it.
struct OptionList {
    FFUInt32 index;
    std::vector<const char*> names;
};

TEST(ParameterQueries, OptionElementsAreNamedPositions) {
    // Indexes 0, 16 and 37 are the three FF_TYPE_OPTION rows of kParams, and the list lengths 6, 8
    // and 5 match their element counts.
    const OptionList lists[] = {
        {0, {"Auto Morph", "Wet Fall", "Underwater Float", "Swirl", "Wind Blow", "Tangle"}},
        {16,
         {"Picture Mix", "Picture", "Bleach Blonde", "Jet Black", "Blonde + Black", "Copper",
          "Silver", "Custom"}},
        {37, {"Auto", "Low", "Medium", "High", "Full Size"}},
    };
    for (const OptionList& list : lists) {
        SCOPED_TRACE(list.names[0]);
        const auto n = static_cast<FFUInt32>(list.names.size());
        EXPECT_EQ(ffhost::Call(FF_GET_NUM_PARAMETER_ELEMENTS, list.index).UIntValue, n);
        for (FFUInt32 e = 0; e < n; ++e) {
            GetParameterElementNameStruct name{list.index, e};
            const auto* text = static_cast<const char*>(
                ffhost::CallPtr(FF_GET_PARAMETER_ELEMENT_NAME, &name).PointerValue);
            ASSERT_NE(text, nullptr) << "element " << e;
            EXPECT_STREQ(text, list.names[e]);
            GetParameterElementValueStruct value{list.index, e};
            // An element's value is its position as a float: "Jet Black", element 3 of Hair Color,
            // reads 3.0.
            EXPECT_EQ(ffhost::CallPtr(FF_GET_PARAMETER_ELEMENT_VALUE, &value).UIntValue,
                      ffhost::FloatBits(static_cast<float>(e)))
                << "element " << e;
        }
        // Positions count from 0, so n is the first one past the end; a host that walks the names
        // until null must stop here.
        GetParameterElementNameStruct beyond{list.index, n};
        EXPECT_EQ(ffhost::CallPtr(FF_GET_PARAMETER_ELEMENT_NAME, &beyond).PointerValue, nullptr);
    }
}

TEST(ParameterQueries, ToggleHasNoElements) {
    // 13 is Follow Subject, the one boolean row. With an element count of 0, even element 0 is
    // past the end.
    GetParameterElementNameStruct name{13, 0};
    EXPECT_EQ(ffhost::CallPtr(FF_GET_PARAMETER_ELEMENT_NAME, &name).PointerValue, nullptr);
}

// The host zeroes its buffer and keeps the terminator's byte itself, so the
// group copy must stop at maxToWrite and add nothing after the characters.
struct GroupCopyCase {
    // The expected text has min(group length, maxToWrite) characters: index 16 with a limit of 4
    // turns "Hair Look" into "Hair".
    FFUInt32 index;
    FFUInt32 maxToWrite;
    const char* written;
};

TEST(ParameterQueries, GroupCopyWritesAtMostMaxToWriteAndNoTerminator) {
    const GroupCopyCase cases[] = {
        {16, 4, "Hair"},           // "Hair Look" cut short
        {16, 9, "Hair Look"},      // exactly fits
        {26, 32, "Water"},         // room to spare: still no terminator
        {0, 1, "S"},
        {38, 0, ""},
    };
    for (const GroupCopyCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + "/" + std::to_string(c.maxToWrite));
        // Filled with '#', which occurs in no group name, and longer than the largest limit of 32,
        // so the byte after the copied text lies inside the buffer and shows whether it was
        // touched.
        std::vector<char> buffer(40, '#');
        GetStringStruct query{};
        query.parameterNumber = c.index;
        query.stringBuffer.address = buffer.data();
        query.stringBuffer.maxToWrite = c.maxToWrite;
        // A cut name, and even a limit of 0, still counts as success; the host gets no sign that
        // characters were dropped.
        EXPECT_EQ(Wide(ffhost::CallPtr(FF_GET_PARAMETER_GROUP, &query)),
                  std::uint64_t{FF_SUCCESS});
        const std::size_t n = std::strlen(c.written);
        EXPECT_EQ(std::string(buffer.data(), n), c.written);
        // For 26/32 five characters are copied, so buffer[5] must still be '#'. For 38/0 nothing
        // is copied and the first byte itself is checked.
        EXPECT_EQ(buffer[n], '#') << "a byte past the copied characters was written";
    }
}

// ---------------------------------------------------------------------------
// Codes on an instance, answered by a Silkrun that was never given GL.

class InstanceCode : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture, and with it a new effect_, for each test, so they all start
    // from the defaults and no change carries over.
    void SetUp() override { ApplyDefaults(id()); }
    FFInstanceID id() { return Handle(effect_); }
    Silkrun effect_;
};

TEST_F(InstanceCode, InputStatusOnlyForTheOneInput) {
    // The plugin takes exactly one input, so index 0 is in use and 1 is already out of range.
    EXPECT_EQ(Wide(ffhost::Call(FF_GETINPUTSTATUS, 0, id())), std::uint64_t{FF_INPUT_INUSE});
    EXPECT_EQ(Wide(ffhost::Call(FF_GETINPUTSTATUS, 1, id())), std::uint64_t{FF_FAIL});
    EXPECT_EQ(Wide(ffhost::Call(FF_GETINPUTSTATUS, 0xFFFFFFFFu, id())), std::uint64_t{FF_FAIL});
}

TEST_F(InstanceCode, HostNotificationsSucceedAndLeaveParametersAlone) {
    // The time goes over as a pointer to a double, while the sample rate and the input index below
    // are passed as plain numbers.
    const double seconds = 12.5;
    SetBeatinfoStruct beat{128.0f, 0.25f};
    SetHostinfoStruct host{"TestHost", "9.9"};
    FFGLViewportStruct viewport{0, 0, 1920, 1080};

    EXPECT_EQ(Wide(ffhost::CallPtr(FF_SETTIME, &seconds, id())), std::uint64_t{FF_SUCCESS});
    EXPECT_EQ(Wide(ffhost::CallPtr(FF_SET_BEATINFO, &beat, id())), std::uint64_t{FF_SUCCESS});
    EXPECT_EQ(Wide(ffhost::CallPtr(FF_SET_HOSTINFO, &host, id())), std::uint64_t{FF_SUCCESS});
    EXPECT_EQ(Wide(ffhost::Call(FF_SET_SAMPLERATE, 48000, id())), std::uint64_t{FF_SUCCESS});
    EXPECT_EQ(Wide(ffhost::CallPtr(FF_RESIZE, &viewport, id())), std::uint64_t{FF_SUCCESS});
    EXPECT_EQ(Wide(ffhost::Call(FF_CONNECT, 0, id())), std::uint64_t{FF_SUCCESS});
    EXPECT_EQ(Wide(ffhost::Call(FF_DISCONNECT, 0, id())), std::uint64_t{FF_SUCCESS});

    // Checked after all seven calls together: a beat, a resize or a disconnect must not show up as
    // a changed parameter, not even in the last bit.
    for (FFUInt32 i = 0; i < kParamCount; ++i)
        EXPECT_EQ(ffhost::Call(FF_GETPARAMETER, i, id()).UIntValue,
                  ffhost::FloatBits(kParams[i].defaultValue))
            << kParams[i].name;
}

TEST_F(InstanceCode, ParamEventsAlwaysNone) {
    ParamEventStruct slots[4]{};
    // numEvents works both ways: it goes in as the room in slots and comes back as the number of
    // events written.
    GetParamEventsStruct events{4, slots};
    for (int call = 0; call < 2; ++call) {
        // A change the host makes itself must not come back to it as an event, so one is made
        // before each query.
        ASSERT_EQ(ffhost::SetParam(id(), 0, 3.0f), FF_SUCCESS);
        // The previous call set this to 0, so the room has to be given again; otherwise the second
        // round would pass without proving anything.
        events.numEvents = 4;
        EXPECT_EQ(Wide(ffhost::CallPtr(FF_GET_PARAM_EVENTS, &events, id())),
                  std::uint64_t{FF_SUCCESS});
        EXPECT_EQ(events.numEvents, 0u);
    }
}

TEST_F(InstanceCode, DisplayNameIsEmpty) {
    // The first parameter, a colour channel and the last parameter.
    for (FFUInt32 index : {0u, 17u, kParamCount - 1}) {
        std::vector<char> buffer(16, '#');
        GetStringStruct query{};
        query.parameterNumber = index;
        query.stringBuffer.address = buffer.data();
        query.stringBuffer.maxToWrite = 15;
        EXPECT_EQ(Wide(ffhost::CallPtr(FF_GET_PARAMETER_DISPLAY_NAME, &query, id())),
                  std::uint64_t{FF_SUCCESS});
        // The call succeeds yet copies nothing, so the first byte keeps its '#'; as with the
        // groups, no terminator is written either.
        EXPECT_EQ(buffer[0], '#') << index;
    }
}

TEST_F(InstanceCode, ElementValueIsKeptByTheInstanceOnly) {
    SetParameterElementValueStruct set{};
    set.ParameterNumber = 0;
    set.ElementNumber = 2;
    // Clears the whole union first, because UIntValue covers only 32 bits and the upper half of
    // the pointer would stay undefined. The order matters: clearing afterwards would wipe the
    // value.
    set.NewParameterValue.PointerValue = nullptr;
    // 9.0 differs from both the parameter's value 0 and the element's own value 2, so a leak into
    // either would show below.
    set.NewParameterValue.UIntValue = ffhost::FloatBits(9.0f);
    ffhost::CallPtr(FF_SET_PARAMETER_ELEMENT_VALUE, &set, id());

    // Neither the parameter's value nor what other hosts read of the option changes.
    EXPECT_EQ(ffhost::GetParam(id(), 0), 0.0f);
    // Asked without an instance, so the answer comes from the shared description, where element 2
    // must keep its position as its value.
    GetParameterElementValueStruct value{0, 2};
    EXPECT_EQ(ffhost::CallPtr(FF_GET_PARAMETER_ELEMENT_VALUE, &value).UIntValue,
              ffhost::FloatBits(2.0f));
}

}  // namespace
