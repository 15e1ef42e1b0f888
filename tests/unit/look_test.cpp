// A look read by name, from a preset's text or from NAME=VALUE, by the one set
// of rules every front end uses; a mistake in a file is told by file and line.
#include "host/core/look.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/core/beat_hint.h"
#include "host/core/param_controls.h"

namespace fs = std::filesystem;

namespace {

// The default comes before the range in the arguments, so an option of three names reads 0, 0, 2:
// default 0, positions 0 to 2. Left out, they give a default of 0.5 within 0 to 1.
HostParam Param(FFUInt32 index, const char* name, FFUInt32 type, float def = 0.5f, float lo = 0.0f,
                float hi = 1.0f, std::vector<std::string> options = {}) {
    HostParam p;
    p.index = index;
    p.name = name;
    p.type = type;
    p.defaultValue = def;
    p.min = lo;
    p.max = hi;
    p.options = std::move(options);
    return p;
}

// Each index equals the parameter's place in the list, and the tests below rely on that, both in
// the settings they expect and in value vectors such as values[6] or params[7]. Tint, Tint_green
// and Tint_blue stand together in the order red, green, blue, so one colour can fill all three.
// Amount runs from -2 to 2, so a clamp to its own range differs from a clamp to 0 to 1.
std::vector<HostParam> Params() {
    return {
        Param(0, "Style", FF_TYPE_OPTION, 0, 0, 2, {"A", "B", "C"}),
        Param(1, "Amount", FF_TYPE_STANDARD, 0.25f, -2.0f, 2.0f),
        Param(2, "Tint", FF_TYPE_RED, 0.1f),
        Param(3, "Tint_green", FF_TYPE_GREEN, 0.2f),
        Param(4, "Tint_blue", FF_TYPE_BLUE, 0.3f),
        Param(5, "On", FF_TYPE_BOOLEAN, 1.0f),
        Param(6, "Count", FF_TYPE_INTEGER, 3.0f, 0.0f, 10.0f),
        Param(7, "Glow", FF_TYPE_STANDARD, 0.0f),
    };
}

// Settings as text, to compare whole results at once.
std::string Shown(const std::vector<ParamSetting>& settings) {
    // The order of the settings is part of the text, so two lists with the same settings in
    // another order compare unequal. std::to_string writes six decimals, so a smaller difference
    // does not show here.
    std::string text;
    for (const ParamSetting& s : settings)
        text += std::to_string(s.index) + "=" + std::to_string(s.value) + " ";
    return text;
}

TEST(Look, PresetTextFollowsEveryRuleAndKeepsItsModulations) {
    const char* text = R"({
  "style": "b",
  "Tint": "#ff8000",
  "On": false,
  "Count": 3.6,
  "Amount": 7,
  "modulate": [
    {"control": "Glow", "source": "bass", "amount": 0.5, "attack_ms": 10, "release_ms": 200},
    {"control": "Amount",
     "source": "kick"}
  ],
  "Glow": 0.125
})";
    const std::vector<HostParam> params = Params();
    Look look;
    std::string error;
    ASSERT_TRUE(ReadPresetText(text, "x.json", params, look, &error)) << error;
    // Settings come in the order of the text, not by index: Count (6) stands before Amount (1).
    // "b" matches option B in any case and gives 1, #ff8000 splits into 255, 128 and 0 over 255,
    // 3.6 rounds to 4, and 7 is held at 2.
    EXPECT_EQ(Shown(look.settings),
              Shown({{0, 1.0f}, {2, 1.0f}, {3, 128.0f / 255.0f}, {4, 0.0f}, {5, 0.0f}, {6, 4.0f},
                     {1, 2.0f}, {7, 0.125f}}));
    // Only the clamp is told; rounding Count from 3.6 to 4 gives no warning.
    EXPECT_EQ(look.warnings,
              std::vector<std::string>{"x.json:6: \"Amount\" = 7 is outside -2 to 2; clamped to 2"});
    EXPECT_EQ(look.file, "x.json");
    ASSERT_EQ(look.modulate.size(), 2u);
    // The keys must keep the order they were written in; sorted by name, "amount" would come
    // first.
    EXPECT_EQ(look.modulate[0].dump(),
              R"({"control":"Glow","source":"bass","amount":0.5,"attack_ms":10,"release_ms":200})");
    EXPECT_EQ(look.modulateLines, (std::vector<int>{8, 9}));
}

TEST(Look, BadPresetsNameTheFileTheLineAndWhatIsWrong) {
    const struct {
        std::string text;
        const char* says;
    } cases[] = {
        {"{\n  \"Glow\": 1,\n  \"Glo\": 2\n}", "x.json:3: unknown parameter \"Glo\" (did you mean \"Glow\"?)"},
        {"{\"Amont\": 1}", "x.json:1: unknown parameter \"Amont\" (did you mean \"On\", \"Amount\"?)"},
        {"{\n  \"Glow\": 1,\n  \"Amount\" 2\n}", "x.json:3: not valid JSON: syntax error"},
        {"{\n  \"Glow\": 1,\n", "x.json:2: not valid JSON: syntax error"},
        {"{\n  \"Amount\": [1]\n}", "x.json:2: \"Amount\" takes a number, not an array"},
        {"{\"Amount\": true}", "x.json:1: \"Amount\" takes a number, not true"},
        {"{\"Glow\": 0.5,\n \"Style\": \"Z\"}",
         "x.json:2: unknown option \"Z\" for \"Style\"; options: \"A\", \"B\", \"C\""},
        {"{\"On\": \"maybe\"}", "x.json:1: \"On\" takes on or off, not \"maybe\""},
        {"{\n\n \"Tint\": \"#12\"}", "x.json:3: \"Tint\" takes a colour as #rrggbb, not \"#12\""},
        {"{\"Tint_green\": null}", "x.json:1: \"Tint_green\" takes a number, not null"},
        {"[1, 2]", "x.json:1: a preset must be a JSON object of name: value"},
        {"\n{\"modulate\":\n {\"control\": \"Glow\"}}", "x.json:2: \"modulate\" takes an array of modulations"},
        // The line is the entry's own, not where its name first appears in the text.
        {"{\"Glow\": 1,\n \"Glow\": 2,\n \"Glow\": \"x\"}", "x.json:3: \"Glow\" takes a number"},
        {"{\"modulate\": [{\"control\": \"Glo\"}],\n \"Glo\": 1}", "x.json:2: unknown parameter \"Glo\""},
        // Brackets and quotes inside strings are no part of the structure.
        {"{\"modulate\": [{\"note\": \"}\\\"]{\"}],\n \"Nope\": 1}", "x.json:2: unknown parameter \"Nope\""},
        // Copies of a deep value would run out of stack.
        {"{\"modulate\":\n" + std::string(20, '[') + std::string(20, ']') + "}",
         "x.json:2: nested deeper than 16 levels"},
    };
    const std::vector<HostParam> params = Params();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Look look;
        // The setting already there shows whether a failed read leaves the look alone. In the
        // first case "Glow": 1 is good and comes before the unknown "Glo", yet it must not be kept
        // either.
        look.settings.push_back({7, 0.5f});
        std::string error;
        EXPECT_FALSE(ReadPresetText(c.text, "x.json", params, look, &error));
        // rfind from position 0 matches only at the start, so each message is compared as a
        // prefix. What follows "syntax error", or a suggestion after an unknown name, is left
        // open.
        EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
        EXPECT_EQ(Shown(look.settings), Shown({{7, 0.5f}}));  // a failed read changes nothing
    }
}

// A value typed after --set and the same value in a preset give the same
// settings: there is one set of rules.
TEST(Look, SettingsTypedAndPresetEntriesReadAlike) {
    // Names and option names match in any case, and spaces around them are dropped. Numbers are
    // rounded, then held in range: 1.6 picks option 2, 2.5 counts as 3, and -4 becomes 0. A colour
    // sets all three parts, while a plain number for Tint sets its red alone. A number in quotes
    // still reads as a number.
    const struct {
        const char* typed;   // NAME=VALUE
        const char* preset;  // the same as a preset entry
        std::vector<ParamSetting> settings;
    } cases[] = {
        {"Style=C", R"({"Style": "C"})", {{0, 2.0f}}},
        {"STYLE = a", R"({"STYLE": " a"})", {{0, 0.0f}}},
        {"Style=1.6", R"({"Style": 1.6})", {{0, 2.0f}}},
        {"On=off", R"({"On": false})", {{5, 0.0f}}},
        {"on=YES", R"({"on": "YES"})", {{5, 1.0f}}},
        {"On=0.7", R"({"On": 0.7})", {{5, 1.0f}}},
        {"Count=2.5", R"({"Count": 2.5})", {{6, 3.0f}}},
        {"Count=-4", R"({"Count": -4})", {{6, 0.0f}}},
        {"Tint=#00ff00", R"({"Tint": "#00ff00"})", {{2, 0.0f}, {3, 1.0f}, {4, 0.0f}}},
        {"Tint=0.75", R"({"Tint": 0.75})", {{2, 0.75f}}},
        {"Amount=-1.5", R"({"Amount": "-1.5"})", {{1, -1.5f}}},
    };
    const std::vector<HostParam> params = Params();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each way fills a look of its own, so a setting missing from one cannot be covered by the
        // other.
        Look typed, read;
        std::string error;
        ASSERT_TRUE(ResolveSetting(params, c.typed, typed, &error)) << error;
        ASSERT_TRUE(ReadPresetText(c.preset, "p.json", params, read, &error)) << error;
        EXPECT_EQ(Shown(typed.settings), Shown(c.settings));
        EXPECT_EQ(Shown(read.settings), Shown(c.settings));
    }
}

// Typed settings have no file or line, so the messages start with the fault itself and are
// compared whole. "nan" is refused like any word, though common number parsers accept it.
TEST(Look, TypedSettingsThatCannotBeReadSayWhy) {
    const struct {
        const char* typed;
        const char* says;
    } cases[] = {
        {"Amount", "setting \"Amount\" is not NAME=VALUE"},
        {"Amont=1", "unknown parameter \"Amont\" (did you mean \"On\", \"Amount\"?)"},
        {"Amount=lots", "\"Amount\" takes a number, not \"lots\""},
        {"Tint=red", "\"Tint\" takes a number (its red part) or a colour as #rrggbb, not \"red\""},
        {"Amount=nan", "\"Amount\" takes a number, not \"nan\""},
    };
    const std::vector<HostParam> params = Params();
    for (const auto& c : cases) {
        Look look;
        std::string error;
        EXPECT_FALSE(ResolveSetting(params, c.typed, look, &error)) << c.typed;
        EXPECT_EQ(error, c.says);
        EXPECT_TRUE(look.settings.empty());
    }
}

// What PresetText writes reads back as the same values, whatever the values.
TEST(Look, PresetTextReadsBackExactly) {
    std::vector<HostParam> params = Params();
    params.push_back(Param(8, "Twin", FF_TYPE_OPTION, 0, 0, 2, {"Same", "same", "Same"}));
    // An event is left out of the text, so its value here stays at the default that LookValues is
    // expected to give back.
    params.push_back(Param(9, "Fire", FF_TYPE_EVENT, 0.0f));
    std::vector<float> values = DefaultValues(params);
    // Neither this value nor one third is short in decimal, so the text must carry enough digits
    // to give back the same float.
    values[1] = -1.2345678f;
    values[2] = 1.0f / 3.0f;
    values[6] = 7.0f;
    values[8] = 2.0f;  // its name would read back as the first "Same"
    Look look;
    std::string error;
    const std::string text = PresetText(params, values, nlohmann::ordered_json::array());
    ASSERT_TRUE(ReadPresetText(text, "saved.json", params, look, &error)) << error << "\n" << text;
    // The vectors compare float by float, without the six-decimal limit of Shown.
    EXPECT_EQ(LookValues(params, look), values) << text;
    EXPECT_EQ(text.find("Fire"), std::string::npos) << text;  // an event is no part of a look
}

TEST(Look, PresetsByNameFromTheFoldersOrByPath) {
    const fs::path dir = fs::temp_directory_path() /
                         ("look-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir);
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before ReadPreset looks for it.
    std::ofstream(dir / "my-look.json") << R"({"Glow": 0.75})";
    const std::vector<HostParam> params = Params();
    // The bare name is looked up in the folders and has no extension; the second value is a full
    // path. Both must lead to the same file.
    for (const std::string& value : {std::string("my-look"), (dir / "my-look.json").string()}) {
        SCOPED_TRACE(value);
        Look look;
        std::string error;
        ASSERT_TRUE(ReadPreset(value, {dir}, params, look, &error)) << error;
        EXPECT_EQ(Shown(look.settings), Shown({{7, 0.75f}}));
        EXPECT_EQ(fs::path(look.file), dir / "my-look.json");
    }
    Look look;
    std::string error;
    EXPECT_FALSE(ReadPreset("other", {dir}, params, look, &error));
    EXPECT_NE(error.find("no preset named \"other\"; presets: \"my-look\""), std::string::npos) << error;
    // A path to a file that is not there gets its own message, without the list of preset names.
    EXPECT_FALSE(ReadPreset((dir / "gone.json").string(), {dir}, params, look, &error));
    EXPECT_EQ(error, "cannot read preset " + (dir / "gone.json").string());
    fs::remove_all(dir);
}

// The hint names the control the descriptions mark, whatever it is called.
TEST(BeatHiddenHint, SaysSoOnlyWhenTheMarkedControlIsDown) {
    // Glow, at index 7, is the marked control, and its default of 0 is what brings up the hint.
    std::vector<HostParam> params = Params();
    const ParamDescriptions marked({{"Glow", "Shines on the beat.", {}, true, "", true}});
    const struct {
        const ParamDescriptions* descriptions;
        // Values go by parameter index, so the eighth is Glow's. An empty list counts as the
        // defaults, as does a NaN for a single value.
        std::vector<float> values;
        bool withSet;
        const char* says;
    } cases[] = {
        {&marked, DefaultValues(params), false, "\"Glow\" is 0, so the beat will not show: turn it up"},
        {&marked, DefaultValues(params), true,
         "\"Glow\" is 0, so the beat will not show: turn it up with --set \"Glow=1\""},
        {&marked, {0, 0, 0, 0, 0, 0, 0, 0.5f}, false, ""},
        {&marked, {0, 0, 0, 0, 0, 0, 0, std::nanf("")}, false,
         "\"Glow\" is 0, so the beat will not show: turn it up"},  // not set: its default
        {&marked, {}, false, "\"Glow\" is 0, so the beat will not show: turn it up"},
        {nullptr, DefaultValues(params), false, ""},  // no control shows the beat
    };
    const ParamDescriptions none;
    for (const auto& c : cases) {
        EXPECT_EQ(BeatHiddenHint(c.descriptions ? *c.descriptions : none, params, c.values, c.withSet), c.says);
    }
    // Its value is still 0, but the mark is found by name, and with no "Glow" among the parameters
    // there is nothing to tell.
    params[7].name = "Renamed";  // marked, but the effect has no such control
    EXPECT_EQ(BeatHiddenHint(marked, params, DefaultValues(params), false), "");
}

}  // namespace
