// The parameter guide against the plug-in as a host sees it: every control has
// words (and every option a line), nothing describes a control the plug-in no
// longer has, and the generated guide shows each control under its own name
// with a strip. A new or renamed parameter fails here until the descriptions
// file and the guide (scripts/make_guide.py) follow.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

#include "effect/frame_values.h"
#include "host/core/param_descriptions.h"
#include "host/core/look.h"
#include "host/core/param_controls.h"
#include "host/core/plugin_library.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDocs = SILKRUN_DOCS_DIR;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ParameterGuide : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(plugin_.Load(SILKRUN_PLUGIN_PATH, &error)) << error;
        params_ = plugin_.QueryParams();
        ASSERT_FALSE(params_.empty());
    }
    static void TearDownTestSuite() { plugin_.Unload(); }

    static nlohmann::json Entries() {
        const nlohmann::json doc =
            nlohmann::json::parse(ReadText(kDocs / kDescriptionsFileName));
        return doc.at(plugin_.info().uniqueId).at("parameters");
    }

    static PluginLibrary plugin_;
    static std::vector<HostParam> params_;
};

PluginLibrary ParameterGuide::plugin_;
std::vector<HostParam> ParameterGuide::params_;

// The view's font has ASCII only: anything else would show as '?' in a tooltip.
bool PrintableAscii(const std::string& text) {
    for (const unsigned char c : text)
        if (c < 32 || c > 126) return false;
    return true;
}

TEST_F(ParameterGuide, EveryParameterAndOptionHasWordsAndNothingElseDoes) {
    ParamDescriptions descriptions;
    std::string error;
    ASSERT_TRUE(descriptions.Load({kDocs / kDescriptionsFileName}, plugin_.info().uniqueId, &error))
        << error;
    for (const HostParam& p : params_) {
        SCOPED_TRACE(p.name);
        const ParamDescription* d = descriptions.Find(p.name);
        if (!d) {
            ADD_FAILURE() << "no description: add one to docs/" << kDescriptionsFileName;
            continue;
        }
        EXPECT_GT(d->text.size(), 40u) << d->text;
        EXPECT_TRUE(PrintableAscii(d->text)) << d->text;
        std::vector<std::string> optionNames;
        for (const OptionDescription& o : d->options) {
            optionNames.push_back(o.name);
            EXPECT_FALSE(o.text.empty()) << o.name;
            EXPECT_TRUE(PrintableAscii(o.text)) << o.text;
        }
        EXPECT_EQ(optionNames, p.options);
    }
    const nlohmann::json entries = Entries();
    for (const auto& [name, entry] : entries.items()) {
        bool known = false;
        for (const HostParam& p : params_) known = known || p.name == name;
        EXPECT_TRUE(known) << "\"" << name << "\" is described but the plug-in has no such parameter";
    }
}

// The words give the effect's own strand count, which hosts cannot ask for.
TEST_F(ParameterGuide, StrandsSaysTheLargestStrandCount) {
    ParamDescriptions descriptions;
    std::string error;
    ASSERT_TRUE(descriptions.Load({kDocs / kDescriptionsFileName}, plugin_.info().uniqueId, &error))
        << error;
    const ParamDescription* strands = descriptions.Find("Strands");
    ASSERT_NE(strands, nullptr);
    EXPECT_NE(strands->text.find(std::to_string(kMaxStrands) + " at 1"), std::string::npos) << strands->text;
}

// Hosts learn from the descriptions which control shows the beat: one of the
// plug-in's own, and only one.
TEST_F(ParameterGuide, OneRealControlShowsTheBeat) {
    ParamDescriptions descriptions;
    std::string error;
    ASSERT_TRUE(descriptions.Load({kDocs / kDescriptionsFileName}, plugin_.info().uniqueId, &error))
        << error;
    int marked = 0;
    for (const ParamDescription& d : descriptions.all()) marked += d.showsBeat ? 1 : 0;
    EXPECT_EQ(marked, 1);
    const HostParam* shows = FindParam(params_, descriptions.BeatControl());
    ASSERT_NE(shows, nullptr) << "\"" << descriptions.BeatControl() << "\"";
    EXPECT_EQ(shows->name, descriptions.BeatControl());
}

TEST_F(ParameterGuide, StripSettingsNameRealControlsAndValues) {
    const nlohmann::json entries = Entries();
    for (const auto& [name, entry] : entries.items()) {
        const auto strip = entry.find("strip");
        if (strip == entry.end() || !strip->contains("set")) continue;
        for (const auto& assignment : strip->at("set")) {
            Look result;
            std::string error;
            EXPECT_TRUE(ResolveSetting(params_, assignment.get<std::string>(), result, &error))
                << name << ": " << error;
            EXPECT_TRUE(result.warnings.empty()) << name << ": " << assignment;
        }
    }
}

// The generated guide, in the plug-in's groups and order, one strip each.
TEST_F(ParameterGuide, GuideShowsEveryControlUnderItsNameWithAStrip) {
    const std::string markdown = ReadText(kDocs / "parameters.md");
    const std::string page = ReadText(kDocs / "guide.html");
    std::vector<std::string> groups, names, expectedGroups, expectedNames;
    for (const HostParam& p : params_) {
        // A colour's green and blue parts are shown under the colour itself.
        if (p.type == FF_TYPE_GREEN || p.type == FF_TYPE_BLUE) continue;
        if (expectedGroups.empty() || expectedGroups.back() != p.group) expectedGroups.push_back(p.group);
        expectedNames.push_back(p.name);
    }

    const std::regex heading("^(##|###) (.+)$"), picture(R"(\]\((guide/[a-z0-9-]+\.jpg)\))");
    std::istringstream lines(markdown);
    std::string line, pending;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_match(line, m, heading)) {
            EXPECT_EQ(pending, "") << "no strip under \"" << pending << "\"";
            (m[1] == "##" ? groups : names).push_back(m[2]);
            pending = m[1] == "###" ? m[2].str() : "";
        } else if (std::regex_search(line, m, picture) && !pending.empty()) {
            SCOPED_TRACE(pending);
            EXPECT_TRUE(fs::is_regular_file(kDocs / m[1].str())) << m[1];
            EXPECT_NE(page.find("<h3 id=\"" + fs::path(m[1].str()).stem().string() + "\">" +
                                pending + "</h3>"),
                      std::string::npos);
            EXPECT_NE(page.find("src=\"" + m[1].str() + "\""), std::string::npos);
            pending.clear();
        }
    }
    EXPECT_EQ(pending, "") << "no strip under \"" << pending << "\"";
    EXPECT_EQ(groups, expectedGroups);
    EXPECT_EQ(names, expectedNames) << "regenerate the guide: python3 scripts/make_guide.py";
}

// Decoded for the test only: the host tools read PNG alone.
struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

Pixels DecodeJpeg(const fs::path& path) {
    Pixels p;
    int channels = 0;
    unsigned char* data = stbi_load(path.string().c_str(), &p.width, &p.height, &channels, 3);
    if (!data) return p;
    p.rgb.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 3);
    stbi_image_free(data);
    return p;
}

// Mean absolute difference (0 to 255, over red, green and blue) of two
// equal rectangles [x, y, w, h] of one picture.
double TileDifference(const Pixels& p, const nlohmann::json& a, const nlohmann::json& b) {
    const int w = a[2], h = a[3];
    double sum = 0.0;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w * 3; ++col) {
            const auto at = [&](const nlohmann::json& t) {
                return p.rgb[(static_cast<std::size_t>(t[1].get<int>() + row) * p.width +
                              t[0].get<int>()) * 3 + col];
            };
            sum += std::abs(static_cast<int>(at(a)) - static_cast<int>(at(b)));
        }
    return sum / (static_cast<double>(w) * h * 3);
}

// Below this mean difference, a control's first and last pictures look alike
// at a glance.
constexpr double kVisible = 3.0;

// Every strip shows its control: the first and last pictures differ visibly,
// or the guide says in words why a still shows little. The controls of motion
// have a looping clip beside their strip.
TEST_F(ParameterGuide, EveryStripShowsItsControlOrSaysWhyNot) {
    const nlohmann::json strips =
        nlohmann::json::parse(ReadText(kDocs / "guide" / "strips.json"));
    const nlohmann::json entries = Entries();
    const std::string page = ReadText(kDocs / "guide.html");
    const std::string markdown = ReadText(kDocs / "parameters.md");
    for (const HostParam& p : params_) {
        if (p.type == FF_TYPE_GREEN || p.type == FF_TYPE_BLUE) continue;
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(strips.contains(p.name)) << "regenerate the guide: python3 scripts/make_guide.py";
        const nlohmann::json& made = strips.at(p.name);
        const nlohmann::json strip = entries.at(p.name).value("strip", nlohmann::json::object());
        const Pixels picture = DecodeJpeg(kDocs / made.at("image").get<std::string>());
        ASSERT_GT(picture.width, 0) << made.at("image");
        const nlohmann::json& tiles = made.at("tiles");
        ASSERT_GE(tiles.size(), 2u);
        for (const auto& t : tiles) {
            ASSERT_LE(t[0].get<int>() + t[2].get<int>(), picture.width);
            ASSERT_LE(t[1].get<int>() + t[3].get<int>(), picture.height);
            // Twice the first guide's 160 x 120, in the pictures' own proportions.
            EXPECT_GE(t[2].get<int>(), 320);
            EXPECT_EQ(t[2].get<int>() * 3, t[3].get<int>() * 4);
        }
        const double difference = TileDifference(picture, tiles.front(), tiles.back());
        const std::string little = strip.value("little", "");
        if (little.empty()) {
            EXPECT_GE(difference, kVisible) << "first and last pictures look alike: choose a "
                                               "setting, subject or crop where it shows, or say why not";
        } else {
            EXPECT_NE(markdown.find("Shows little in a still: " + little), std::string::npos)
                << "the guide must say why it shows little";
        }
        if (strip.contains("clip")) {
            const std::string clip = made.value("clip", "");
            EXPECT_TRUE(fs::is_regular_file(kDocs / clip)) << clip;
            EXPECT_NE(page.find("<video src=\"" + clip + "\""), std::string::npos);
        }
    }
}

// Hosts show one text per control: the words, then a line per option. A file
// that is missing is no error (the controls go without words); one that is
// broken is, with its path in the message.
TEST(ParamDescriptions, HelpTextAndFilesThatAreMissingOrBroken) {
    const fs::path folder = fs::temp_directory_path() / "param_descriptions_test";
    fs::create_directories(folder);
    const struct {
        const char* content;  // null: no file
        bool loads;
        const char* help;     // of "Mode"
    } cases[] = {
        {R"({"ABCD": {"parameters": {"Mode": {"text": "Picks a mode.",
            "options": [{"name": "Calm", "text": "Slow."}, {"name": "Wild", "text": "Fast."}]}}}})",
         true, "Picks a mode.\n\nCalm: Slow.\nWild: Fast."},
        {R"({"ABCD": {"parameters": {"Mode": {"text": "Plain."}}}})", true, "Plain."},
        {R"({"WXYZ": {"parameters": {"Mode": {"text": "Another plug-in's."}}}})", true, ""},
        {nullptr, true, ""},
        {R"({"ABCD": {"parameters": {"Mode": {"words": "no text key"}}}})", false, ""},
        {"{not json", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(no file)");
        const fs::path file = folder / kDescriptionsFileName;
        fs::remove(file);
        if (c.content) std::ofstream(file, std::ios::binary) << c.content;
        ParamDescriptions descriptions;
        std::string error;
        EXPECT_EQ(descriptions.Load({folder / "absent.json", file}, "ABCD", &error), c.loads);
        EXPECT_EQ(descriptions.HelpText("Mode"), c.help);
        if (!c.loads) {
            EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        }
    }
    fs::remove_all(folder);
}

}  // namespace
