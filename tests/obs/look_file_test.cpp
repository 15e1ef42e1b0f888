// The filter's settings as a look file: a preset fxhost reads loads into the
// filter's controls and music slots, and what the filter saves reads back in
// fxhost the same, through OBS's own settings objects (no OBS running).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/core/look.h"
#include "host/core/look_modulations.h"
#include "obs/filter_settings.h"
#include "obs/look_file.h"
#include "obs/modulation_slots.h"

namespace {

namespace fs = std::filesystem;

// Each entry sits at its own index, so values[i] in the tests belongs to params[i]. One colour
// takes three consecutive entries, red, green and blue, and Style's range of 0 to 2 covers its
// three options.
std::vector<HostParam> Params() {
    std::vector<HostParam> params(6);
    params[0] = {0, "Glow", FF_TYPE_STANDARD, "", 0.1f, 0.0f, 1.0f, {}};
    params[1] = {1, "Style", FF_TYPE_OPTION, "", 0.0f, 0.0f, 2.0f, {"Fall", "Float", "Swirl"}};
    params[2] = {2, "Tint", FF_TYPE_RED, "", 0.1f, 0.0f, 1.0f, {}};
    params[3] = {3, "Tint_green", FF_TYPE_GREEN, "", 0.2f, 0.0f, 1.0f, {}};
    params[4] = {4, "Tint_blue", FF_TYPE_BLUE, "", 0.3f, 0.0f, 1.0f, {}};
    params[5] = {5, "Follow", FF_TYPE_BOOLEAN, "", 1.0f, 0.0f, 1.0f, {}};
    return params;
}

// The stream is a temporary that closes at the end of its statement, so the text is on disk before
// the path is returned. A repeated name overwrites the earlier file.
fs::path Written(const std::string& name, const std::string& text) {
    const fs::path path = fs::temp_directory_path() / ("silkrun-look-" + name + ".json");
    std::ofstream(path) << text;
    return path;
}

class LookFileTest : public ::testing::Test {
protected:
    void TearDown() override { obs_data_release(settings_); }
    // Must stay declared before controls_, which is built from it during member initialisation.
    const std::vector<HostParam> params_ = Params();
    const std::vector<Control> controls_ = LayoutControls(params_);
    obs_data_t* settings_ = obs_data_create();
};

TEST_F(LookFileTest, APresetLoadsIntoTheControlsAndSlotsAndSavesBackTheSame) {
    // Not named by the look: kept, as the view keeps them.
    obs_data_set_double(settings_, "param:Glow", 0.9);
    // Both kept values differ from their defaults (0.9 against 0.1, off against on), so a load
    // that reset unnamed controls would fail below.
    obs_data_set_bool(settings_, "param:Follow", false);
    obs_data_set_string(settings_, "param:Style", "Float");  // named: replaced
    // Glow appears only as a modulation target, which must not count as setting its value. The
    // second mapping leaves out its times, so the loader has to supply them.
    const fs::path look = Written("in", R"({
  "Style": "Swirl",
  "Tint": "#ff8000",
  "modulate": [
    {"control": "Glow", "source": "bass", "amount": 0.5, "attack_ms": 5, "release_ms": 150},
    {"control": "Style", "source": "bar-ramp", "amount": -1}
  ]
})");
    std::string error;
    ASSERT_TRUE(LoadLook(look.string(), settings_, controls_, params_, &error)) << error;
    const std::vector<float> values = ReadControlValues(settings_, controls_, params_);
    EXPECT_FLOAT_EQ(values[0], 0.9f);
    EXPECT_FLOAT_EQ(values[1], 2.0f);
    EXPECT_FLOAT_EQ(values[2], 1.0f);
    // Hex 80 is 128, so green is 128/255, about 0.502; the tolerance is tight enough to reject a
    // plain 0.5.
    EXPECT_NEAR(values[3], 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(values[5], 0.0f);
    std::vector<std::string> problems;
    const std::vector<Modulation> slots = ReadModulationSlots(settings_, params_, &problems);
    ASSERT_TRUE(problems.empty()) << problems.front();
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(ModulationText(slots[0]), "Glow=bass:0.5:5:150");
    // The omitted attack and release come back as 10 and 200.
    EXPECT_EQ(ModulationText(slots[1]), "Style=bar-ramp:-1:10:200");

    const fs::path saved = fs::temp_directory_path() / "silkrun-look-saved.json";
    ASSERT_TRUE(SaveLook(saved.string(), settings_, controls_, params_, &error)) << error;
    Look again;
    std::vector<Modulation> mappings;
    ASSERT_TRUE(ReadPreset(saved.string(), {}, params_, again, &error)) << error;
    ASSERT_TRUE(ReadModulations(params_, again, mappings, &error)) << error;
    // Exact float equality: the saved text must carry enough digits to restore every value,
    // 128/255 included.
    EXPECT_EQ(LookValues(params_, again), values);
    ASSERT_EQ(mappings.size(), slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(ModulationText(mappings[i]), ModulationText(slots[i]));
}

TEST_F(LookFileTest, ABadLookChangesNothingAndSaysWhere) {
    obs_data_set_double(settings_, "param:Glow", 0.4);
    // The "source" case sets a valid Glow of 0.2 before its bad mapping on the third line, so
    // applying values before checking the mappings would show as 0.2 instead of 0.4. The "slots"
    // case has five valid mappings, one more than fit.
    const struct {
        const char* name;
        const char* text;
        const char* says;
    } cases[] = {
        {"unknown", "{\n  \"Glo\": 1\n}\n", ":2: unknown parameter \"Glo\""},
        {"source", "{\"Glow\": 0.2,\n \"modulate\": [\n  {\"control\": \"Glow\", \"source\": \"kick\"}]}\n",
         ":3: no modulation source \"kick\""},
        {"slots", R"({"modulate": [{"control": "Glow", "source": "bass"}, {"control": "Glow", "source": "mid"},
                       {"control": "Glow", "source": "treble"}, {"control": "Glow", "source": "hits"},
                       {"control": "Glow", "source": "loudness"}]})",
         "4 music slots"},
    };
    // All cases share settings_, so each must leave Glow at 0.4 for the next.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(LoadLook(Written(c.name, c.text).string(), settings_, controls_, params_, &error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_FLOAT_EQ(ReadControlValues(settings_, controls_, params_)[0], 0.4f) << c.name;
    }
}

}  // namespace
