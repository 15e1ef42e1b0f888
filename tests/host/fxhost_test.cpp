// fxhost end to end: the real executable, run with an argument vector as a user
// or a script runs it, rendering the project's plug-in at a tiny size.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <map>
#include <regex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/core/image.h"
#include "host/media/performer.h"
#include "host/media/png_io.h"
#include "silkrun_version.h"
#include "support/generated_audio.h"
#include "support/green_screen.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

using testrun::Outcome;
using testrun::ReadBytes;
using testrun::RunProgram;

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

Args Concat(Args a, const Args& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool LoadPng(const fs::path& path, Image& image) {
    std::string error;
    const bool ok = ReadPng(path.string(), image, &error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// One parameter as `fxhost info` shows it, in either layout.
struct ParamRow {
    std::string index, name, type, group, defaultText, range, options;
    bool operator==(const ParamRow& o) const {
        return index == o.index && name == o.name && type == o.type && group == o.group &&
               defaultText == o.defaultText && range == o.range && options == o.options;
    }
};

std::ostream& operator<<(std::ostream& out, const ParamRow& r) {
    return out << r.index << "|" << r.name << "|" << r.type << "|" << r.group << "|"
               << r.defaultText << "|" << r.range << "|" << r.options;
}

// The plain listing is column-aligned under a header line; the header's words
// mark where each column starts, so names and groups may hold spaces.
std::vector<ParamRow> ParsePlainListing(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    std::vector<std::size_t> at;
    std::vector<ParamRow> rows;
    while (std::getline(lines, line)) {
        if (at.empty()) {
            if (line.rfind("  #  name", 0) == 0)
                for (const char* word : {"name", "type", "group", "default", "range"})
                    at.push_back(line.find(word));
            continue;
        }
        auto column = [&](std::size_t c) {
            const std::size_t end = c + 1 < at.size() ? at[c + 1] - at[c] : std::string::npos;
            return line.size() > at[c] ? Trim(line.substr(at[c], end)) : std::string();
        };
        ParamRow row{Trim(line.substr(0, at[0])), column(0), column(1), column(2), column(3),
                     column(4), ""};
        const std::size_t options = row.range.find("  [");
        if (options != std::string::npos) {
            row.options = row.range.substr(options + 3, row.range.size() - options - 4);
            row.range = row.range.substr(0, options);
        }
        rows.push_back(row);
    }
    return rows;
}

// The name f%02d.png gives frame i.
std::string SequenceFrame(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%02d.png", i);
    return name;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// `fxhost info --json` in the plain listing's terms.
std::vector<ParamRow> RowsFromJson(const std::string& text) {
    std::vector<ParamRow> rows;
    const nlohmann::json doc = nlohmann::json::parse(text);
    for (const auto& p : doc.at("parameters")) {
        std::string options;
        for (std::size_t i = 0; i < p.at("options").size(); ++i)
            options += (i ? ", " : "") + std::to_string(i) + " " +
                       p.at("options")[i].get<std::string>();
        rows.push_back({std::to_string(p.at("index").get<int>()), p.at("name"), p.at("type"),
                        p.at("group"), p.at("default_text"),
                        Number(p.at("min").get<double>()) + " to " +
                            Number(p.at("max").get<double>()),
                        options});
    }
    return rows;
}

// Each test gets a fresh folder: inputs and captured output at its top, the
// files fxhost writes under out/ so a failed run can be checked for leftovers.
class FxhostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "fxhost_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        root_ = pattern;
        fs::create_directory(Out());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path Path(const std::string& name) const { return root_ / name; }
    fs::path Out(const std::string& name = "") const {
        return name.empty() ? root_ / "out" : root_ / "out" / name;
    }
    // Tables name paths as "{dir}/..." (the test's folder) or "{out}/..."; they
    // are only known once the test runs.
    Args Expand(Args args) const {
        const std::pair<std::string, std::string> places[] = {{"{dir}", root_.string()},
                                                              {"{out}", Out().string()}};
        for (std::string& a : args)
            for (const auto& [key, value] : places)
                if (a.rfind(key, 0) == 0) a = value + a.substr(key.size());
        return args;
    }
    std::vector<std::string> OutFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Out()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    Outcome Fxhost(const Args& args) const {
        return RunProgram(Concat({FXHOST_PATH}, args), root_);
    }
    Outcome Render(const Args& args) const {
        return Fxhost(Concat(
            {"render", SILKRUN_PLUGIN_PATH, "--size", "64x36", "--fps", "10", "--quiet"}, args));
    }

    // Renders `args` and returns the bytes of the last frame.
    std::string LastFrame(const Args& args, const std::string& name) const {
        const Outcome run = Render(Concat(args, {"--frames", "2", "--output", Out(name).string()}));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return ReadBytes(Out(name));
    }

    fs::path root_;
};

class FxhostInfo : public FxhostTest {};
class FxhostRender : public FxhostTest {};

TEST_F(FxhostInfo, ListsEveryParameterWithItsIndex) {
    const Outcome run = Fxhost({"info", SILKRUN_PLUGIN_PATH});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Qim FX Silkrun (QMSR)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n39 parameters:\n"), std::string::npos) << run.out;

    const std::vector<ParamRow> rows = ParsePlainListing(run.out);
    ASSERT_EQ(rows.size(), 39u) << run.out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].index, std::to_string(i));
        EXPECT_FALSE(rows[i].name.empty()) << rows[i];
    }
    EXPECT_EQ(rows.front(), (ParamRow{"0", "Style", "option", "Strands", "0 (Auto Morph)", "0 to 5",
                                      "0 Auto Morph, 1 Wet Fall, 2 Underwater Float, 3 Swirl, "
                                      "4 Wind Blow, 5 Tangle"}));
    EXPECT_EQ(rows.back(), (ParamRow{"38", "Mix", "standard", "Output", "1", "0 to 1", ""}));
}

TEST_F(FxhostInfo, JsonRowsMatchThePlainListing) {
    const Outcome plain = Fxhost({"info", SILKRUN_PLUGIN_PATH});
    const Outcome json = Fxhost({"info", SILKRUN_PLUGIN_PATH, "--json"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json doc = nlohmann::json::parse(json.out);
    EXPECT_EQ(doc.at("id"), "QMSR");
    EXPECT_EQ(doc.at("name"), "Qim FX Silkrun");
    // Scripts hand it to ffmpeg and --background as a colour.
    EXPECT_TRUE(std::regex_match(doc.at("fxhost").at("stage_grey").get<std::string>(),
                                 std::regex("#[0-9a-f]{6}")))
        << doc.at("fxhost");

    const std::vector<ParamRow> expected = ParsePlainListing(plain.out);
    ASSERT_EQ(expected.size(), 39u);
    EXPECT_EQ(RowsFromJson(json.out), expected);
}

TEST_F(FxhostInfo, LibrariesThatAreNotFfglEffectsFailClearly) {
    WriteText(Path("not_a_library.so"), "plain text, not ELF\n");
    const struct {
        std::string library;
        std::string message;
    } cases[] = {
        {"libm.so.6", "not an FFGL plug-in (no plugMain export)"},
        {Path("not_a_library.so").string(), "not_a_library.so"},
        {Path("missing.so").string(), "missing.so"},
    };
    for (const auto& c : cases) {
        for (const Args& args : {Args{"info", c.library},
                                 Args{"render", c.library, "--frames", "1", "--size", "64x36",
                                      "--output", Out("frame.png").string()}}) {
            SCOPED_TRACE(args[0] + " " + c.library);
            const Outcome run = Fxhost(args);
            EXPECT_NE(run.exitCode, 0);
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
        }
    }
    EXPECT_TRUE(OutFiles().empty());
}

TEST_F(FxhostRender, SameSettingsGiveByteIdenticalSequences) {
    const Args settings = {"--frames", "4", "--set", "Style=Swirl", "--seed", "3"};
    for (const char* run : {"a", "b"}) {
        fs::create_directory(Out(run));
        const Outcome r = Render(Concat(settings, {"--output", (Out(run) / "f%02d.png").string()}));
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    for (const char* frame : {"f00.png", "f01.png", "f02.png", "f03.png"}) {
        SCOPED_TRACE(frame);
        const std::string a = ReadBytes(Out("a") / frame);
        EXPECT_FALSE(a.empty());
        EXPECT_TRUE(a == ReadBytes(Out("b") / frame));
    }
    EXPECT_FALSE(fs::exists(Out("a") / "f04.png"));
    // A frozen clock would repeat too: the picture must move between frames.
    EXPECT_FALSE(ReadBytes(Out("a") / "f00.png") == ReadBytes(Out("a") / "f03.png"));
}

struct ErrorCase {
    const char* name;
    Args args;
    int exitCode;
    std::vector<std::string> messages;
};
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

// The exit statuses `fxhost --help` promises, for every command alike.
constexpr int kRunFailed = 1;
constexpr int kUsage = 2;

const ErrorCase kErrorCases[] = {
    {"MissingInput", {"--input", "{dir}/missing.png", "--output", "{out}/o.png"}, kUsage,
     {"cannot read input", "missing.png"}},
    {"CorruptPngInput", {"--input", "{dir}/corrupt.png", "--output", "{out}/o.png"}, kUsage,
     {"cannot read PNG", "corrupt.png"}},
    {"FolderAsInput", {"--input", "{dir}/folder", "--output", "{out}/o.png"}, kUsage,
     {"cannot read input"}},
    {"TextAsInput", {"--input", "{dir}/notes.txt", "--output", "{out}/o.png"}, kUsage,
     {"ffprobe found no video stream in", "notes.txt"}},
    {"UnknownOption", {"--colour", "red", "--output", "{out}/o.png"}, kUsage,
     {"--colour", "Run with --help"}},
    {"UnknownParameterNamesCloseMatches", {"--set", "Strand=0.5", "--output", "{out}/o.png"}, kUsage,
     {"unknown parameter \"Strand\"", "did you mean \"Strands\""}},
    {"UnknownOptionListsTheOptions", {"--set", "Hair Color=Purple", "--output", "{out}/o.png"}, kUsage,
     {"unknown option \"Purple\" for \"Hair Color\"", "\"Picture Mix\"", "\"Copper\"",
      "\"Custom\""}},
    {"SettingWithoutValue", {"--set", "Strands", "--output", "{out}/o.png"}, kUsage,
     {"\"Strands\" is not NAME=VALUE"}},
    {"WordForANumber", {"--set", "Strands=lots", "--output", "{out}/o.png"}, kUsage,
     {"takes a number"}},
    {"ShortColour", {"--set", "Caustic Color=#12", "--output", "{out}/o.png"}, kUsage, {"#rrggbb"}},
    {"MissingPreset", {"--preset", "{dir}/missing.json", "--output", "{out}/o.png"}, kUsage,
     {"cannot read preset"}},
    {"BrokenPreset", {"--preset", "{dir}/broken.json", "--output", "{out}/o.png"}, kUsage,
     {"not valid JSON"}},
    {"UnknownPresetNameListsThePresets", {"--preset", "no-such-look", "--output", "{out}/o.png"}, kUsage,
     {"no preset named \"no-such-look\"", "\"wet-fall\"", "\"heavy-caustics\""}},
    // A name stays inside the presets folder: dots are no part of a name.
    {"DotsAreNoPresetName", {"--preset", "..", "--output", "{out}/o.png"}, kUsage,
     {"\"..\" is not a preset name"}},
    {"ZeroSize", {"--size", "0x0", "--output", "{out}/o.png"}, kUsage, {"--size must be positive"}},
    {"OutputInMissingFolder", {"--output", "{out}/nowhere/o.png"}, kUsage, {"does not exist"}},
    {"VideoInMissingFolder", {"--output", "{out}/nowhere/o.mp4"}, kUsage, {"does not exist"}},
    {"ContactSheetInMissingFolder", {"--contact-sheet", "{out}/nowhere/s.png"}, kUsage,
     {"does not exist"}},
    {"UnknownOutputExtension", {"--output", "{out}/o.gif"}, kUsage, {"cannot tell the output format"}},
    {"NothingToWrite", {}, kUsage, {"nothing to write"}},
    {"OddSizeVideo", {"--size", "65x37", "--output", "{out}/o.mp4"}, kUsage,
     {"even width and height", "65x37"}},
    {"SizeWithoutHeight", {"--size", "64", "--output", "{out}/o.png"}, kUsage, {"--size must be WxH"}},
    {"SizeWithTrailingText", {"--size", "64x36px", "--output", "{out}/o.png"}, kUsage,
     {"--size must be WxH"}},
    {"ZeroWidth", {"--size", "0x36", "--output", "{out}/o.png"}, kUsage, {"--size must be positive"}},
    {"ZeroFrames", {"--frames", "0", "--output", "{out}/o.png"}, kUsage, {"--frames"}},
    {"NegativeSeconds", {"--seconds", "-1", "--output", "{out}/o.png"}, kUsage,
     {"--seconds", "must be a length above 0 seconds, not -1"}},
    {"ZeroTempo", {"--bpm", "0", "--output", "{out}/o.png"}, kUsage,
     {"--bpm", "must be a tempo from 20 to 400 BPM, not 0"}},
    // What the fixed tempo would refuse is refused here, not sent regardless.
    {"TempoAboveTheRange", {"--bpm", "401", "--output", "{out}/o.png"}, kUsage,
     {"--bpm", "must be a tempo from 20 to 400 BPM, not 401"}},
    // One side past the driver's largest texture (16384 on Mesa and most GPUs).
    {"SizeBeyondTheDriver", {"--size", "16385x16", "--output", "{out}/o.png"}, kRunFailed,
     {"16385x16 is larger than this OpenGL driver allows", "pixels a side"}},
    {"WordForAColour", {"--set", "Custom Color=red", "--output", "{out}/o.png"}, kUsage,
     {"\"Custom Color\" takes a number (its red part) or a colour as #rrggbb, not \"red\""}},
    {"UnknownKeyColour", {"--key", "purple", "--output", "{out}/o.png"}, kUsage,
     {"--key takes green, blue, auto or a colour as #rrggbb, not \"purple\""}},
    // The built-in performer is keyed already: no backdrop for --key auto to read.
    {"KeyAutoWithoutABackdrop", {"--key", "auto", "--output", "{out}/o.png"}, kUsage,
     {"--key auto: the first frame is keyed already"}},
    {"KeySimilarityOutOfRange", {"--key", "green", "--key-similarity", "0", "--output", "{out}/o.png"},
     kUsage, {"--key-similarity"}},
    // A sound track asked for and not usable stops the run (a typo in a script).
    {"MissingAudio", {"--audio", "{dir}/missing.wav", "--output", "{out}/o.png"}, kUsage,
     {"cannot read audio file", "missing.wav"}},
    {"AudioLessFile", {"--audio", "{dir}/corrupt.png", "--output", "{out}/o.png"}, kUsage,
     {"found no audio that ffmpeg can decode", "corrupt.png"}},
    {"FolderAsAudio", {"--audio", "{dir}/folder", "--output", "{out}/o.mp4"}, kUsage,
     {"cannot read audio file"}},
    {"AudioOfAnInputWithout", {"--audio", "input", "--output", "{out}/o.png"}, kUsage,
     {"--audio input needs an --input video"}},
    // The music is followed, but with the kick off nothing shows it: say so.
    {"BeatKickOffSaysSo", {"--audio", "{dir}/clicks.wav", "--output", "{out}/o.png"}, 0,
     {"\"Beat Kick\" is 0, so the beat will not show", "--set \"Beat Kick=1\""}},
    // Out of range is not an error: the value is clamped, with a warning.
    {"ValueOutOfRangeIsClamped", {"--set", "Strands=7", "--output", "{out}/o.png"}, 0,
     {"warning", "\"Strands\" = 7 is outside 0 to 1; clamped to 1"}},
};

class FxhostErrors : public FxhostTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(FxhostErrors, FailWithAMessageAndLeaveNoFiles) {
    const ErrorCase& c = GetParam();
    WriteText(Path("corrupt.png"), "not a PNG at all");
    WriteText(Path("broken.json"), "{\"Strands\": 0.5,");
    WriteText(Path("notes.txt"), "a shot list, not a video\n");
    fs::create_directory(Path("folder"));
    TrackSpec clicks;
    clicks.seconds = 2.0;
    clicks.noise = 0.01;
    ASSERT_TRUE(WriteWav(Path("clicks.wav").string(), GenerateTrack(clicks)));

    // A case about the length gives it as seconds instead of frames.
    const bool timed = std::find(c.args.begin(), c.args.end(), "--seconds") != c.args.end();
    const Args args = Concat(timed ? Args{} : Args{"--frames", "2"}, Expand(c.args));
    const bool sized = std::find(args.begin(), args.end(), "--size") != args.end();
    // A case that picks its own size cannot take the usual one as well.
    const Outcome run = sized ? Fxhost(Concat({"render", SILKRUN_PLUGIN_PATH, "--quiet"}, args))
                              : Render(args);

    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    for (const std::string& message : c.messages)
        EXPECT_NE(run.err.find(message), std::string::npos)
            << "wanted: " << message << "\n" << run.err;
    if (c.exitCode == 0) {
        EXPECT_EQ(OutFiles(), std::vector<std::string>{"o.png"});
    } else {
        EXPECT_TRUE(OutFiles().empty()) << OutFiles().front();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FxhostErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct StatusCase {
    const char* name;
    Args args;  // after the executable
    int exitCode;
    const char* says;  // in what it printed ("" for none)
};
void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

// Every command, and the option reading before it, ends by the one table of
// exit statuses that --help shows: a script tells "fix the command" from "the
// run broke" without knowing which command it ran.
const StatusCase kStatusCases[] = {
    {"HelpIsNoMistake", {"--help"}, 0, ""},
    {"CommandHelpIsNoMistake", {"render", "--help"}, 0, ""},
    {"VersionIsNoMistake", {"--version"}, 0, ""},
    {"NoCommand", {}, kUsage, "A subcommand is required"},
    {"UnknownCommand", {"paint"}, kUsage, "A subcommand is required"},
    {"UnknownOption", {"info", "--colour"}, kUsage, "--colour"},
    {"InfoOfAMissingLibrary", {"info", "{dir}/missing.so"}, kUsage, "missing.so"},
    {"ValidateAMissingLibrary", {"validate", "{dir}/missing.so"}, kUsage, "missing.so"},
    {"ValidateStrictnessOutOfRange", {"validate", "--strictness", "11"}, kUsage, "--strictness"},
    {"BenchSizeNoSize", {"bench", "--size", "big"}, kUsage, "--size must be WxH"},
    {"BenchUnknownSetting", {"bench", "--frames", "1", "--set", "Strand=1"}, kUsage,
     "did you mean \"Strands\""},
    {"BenchHitchOfAMissingLibrary", {"bench", "{dir}/missing.so", "--hitch"}, kUsage, "missing.so"},
    {"RenderAMissingLibrary", {"render", "{dir}/missing.so", "--output", "{out}/o.png"}, kUsage,
     "missing.so"},
    {"ValidateAFaultyPlugin", {"validate", FAULTY_PLUGIN_PATH, "--strictness", "1"}, kRunFailed,
     ""},
};

class FxhostStatus : public FxhostTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(FxhostStatus, EveryCommandUsesTheOneTable) {
    const StatusCase& c = GetParam();
    const Outcome run = Fxhost(Expand(c.args));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    // The validator reports on standard output, as it reports its checks.
    EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << run.out << run.err;
    EXPECT_TRUE(OutFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, FxhostStatus, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FxhostInfo, HelpSaysWhatEachExitStatusMeans) {
    for (const Args& args : {Args{"--help"}, Args{"render", "--help"}, Args{"validate", "--help"}}) {
        SCOPED_TRACE(args.front());
        const Outcome run = Fxhost(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (const char* line : {"Exit status", "  0  done", "  1  the run failed",
                                 "  2  a usage mistake", "validate: the plug-in failed a check"})
            EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    }
}

TEST_F(FxhostRender, HelpNamesEveryOutputAndTheKey) {
    const Outcome run = Fxhost({"render", "--help"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* word : {"out.png", "out%04d.png", "out.mp4", "out.pam", "--key",
                             "--key-similarity", "--key-smoothness", "--sweep"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word << "\n" << run.out;
}

TEST_F(FxhostRender, RunFailingMidwayLeavesNothingHalfWritten) {
    // Two good frames, then one that cannot be decoded: the run fails at frame 2,
    // after every writer has started.
    Image picture;
    picture.Resize(64, 36);
    std::fill(picture.rgba.begin(), picture.rgba.end(), std::uint8_t{200});
    std::string error;
    ASSERT_TRUE(WritePng(Path("in01.png").string(), picture, true, &error)) << error;
    ASSERT_TRUE(WritePng(Path("in02.png").string(), picture, true, &error)) << error;
    WriteText(Path("in03.png"), "truncated");

    for (const Args& outputs : {Args{"--output", Out("last.png").string()},
                                Args{"--output", Out("clip.mp4").string()},
                                Args{"--contact-sheet", Out("sheet.png").string()}}) {
        SCOPED_TRACE(outputs[1]);
        const Outcome run = Render(
            Concat({"--input", Path("in%02d.png").string(), "--frames", "5"}, outputs));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("in03.png"), std::string::npos) << run.err;
        EXPECT_TRUE(OutFiles().empty()) << OutFiles().front();
    }
}

struct SameFramesCase {
    const char* name;
    Args a;          // must render the same frames as b
    Args b;
    Args different;  // must not: shows the settings in a and b took effect
};
void PrintTo(const SameFramesCase& c, std::ostream* out) { *out << c.name; }

std::string Component(int byte) {
    char text[32];
    const float value = static_cast<float>(byte) / 255.0f;  // as the #rrggbb reading computes it
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// {dir}/preset.json holds these, in this order.
const char* const kPreset =
    R"({"Style": "Swirl", "Strands": 0.5, "Caustic Color": "#ffd0a0", "Follow Subject": false})";
const Args kPresetAsSettings = {"--set", "Style=Swirl",  "--set", "Strands=0.5",
                                "--set", "Caustic Color=#ffd0a0", "--set", "Follow Subject=off"};

const SameFramesCase kSameFramesCases[] = {
    {"OptionByNameOrNumber", {"--set", "Hair Color=Copper"}, {"--set", "Hair Color=5"}, {}},
    {"OptionNameInAnyCase", {"--set", "hair color=COPPER"}, {"--set", "Hair Color=5"}, {}},
    {"ColourAsHex",
     {"--set", "Caustic Color=#ffd0a0"},
     {"--set", "Caustic Color=" + Component(0xff),
      "--set", "Caustic Color_green=" + Component(0xd0),
      "--set", "Caustic Color_blue=" + Component(0xa0)},
     {}},
    {"ToggleByWord", {"--set", "Follow Subject=off"}, {"--set", "Follow Subject=0"}, {}},
    {"PresetFile", {"--preset", "{dir}/preset.json"}, kPresetAsSettings, {}},
    {"PresetByName", {"--preset", "wet-fall"}, {"--preset", SILKRUN_PRESETS_DIR "/wet-fall.json"}, {}},
    {"SetOverridesPreset",
     {"--preset", "{dir}/preset.json", "--set", "Strands=0.2"},
     Concat(kPresetAsSettings, {"--set", "Strands=0.2"}),
     {"--preset", "{dir}/preset.json"}},
};

class FxhostSameFrames : public FxhostTest,
                         public ::testing::WithParamInterface<SameFramesCase> {};

TEST_P(FxhostSameFrames, SettingsSpelledTwoWaysRenderAlike) {
    const SameFramesCase& c = GetParam();
    WriteText(Path("preset.json"), kPreset);
    const std::string a = LastFrame(Expand(c.a), "a.png");
    const std::string b = LastFrame(Expand(c.b), "b.png");
    const std::string different = LastFrame(Expand(c.different), "different.png");
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == different);
}

INSTANTIATE_TEST_SUITE_P(Table, FxhostSameFrames, ::testing::ValuesIn(kSameFramesCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FxhostRender, BeatKicksFromTheHostsFirstNewBeat) {
    // 120 bpm is two beats a second: the bar phase the host sends passes its
    // second beat at 0.5 s, frame 5 at 10 fps.
    constexpr int kFirstBeatFrame = 5;
    constexpr int kFrames = 8;
    auto run = [&](const std::string& name, const Args& args) {
        fs::create_directory(Out(name));
        const Outcome r = Render(Concat({"--frames", std::to_string(kFrames), "--set",
                                         "Style=Wet Fall", "--output",
                                         (Out(name) / "f%d.png").string()},
                                        args));
        EXPECT_EQ(r.exitCode, 0) << r.err;
    };
    run("kick_tempo", {"--set", "Beat Kick=1", "--bpm", "120"});
    run("kick", {"--set", "Beat Kick=1"});
    run("still_tempo", {"--set", "Beat Kick=0", "--bpm", "120"});
    run("still", {"--set", "Beat Kick=0"});
    auto frame = [&](const std::string& name, int i) {
        return ReadBytes(Out(name) / ("f" + std::to_string(i) + ".png"));
    };

    for (int i = 0; i < kFrames; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        ASSERT_FALSE(frame("kick_tempo", i).empty());
        // Without a kick the tempo has nothing to drive.
        EXPECT_TRUE(frame("still_tempo", i) == frame("still", i));
        // The kick starts exactly on the host's beat and raises the turbulence after it.
        EXPECT_EQ(frame("kick_tempo", i) == frame("still_tempo", i), i < kFirstBeatFrame);
        // With no tempo sent the plug-in keeps its own 120 bpm clock, which runs a
        // frame step ahead of host time: compare only frames before either run kicks.
        if (i < kFirstBeatFrame - 1) {
            EXPECT_TRUE(frame("kick_tempo", i) == frame("kick", i));
        } else if (i >= kFirstBeatFrame) {
            EXPECT_FALSE(frame("kick_tempo", i) == frame("kick", i));
        }
    }
}

TEST_F(FxhostRender, AudioDrivesTheKickAndRidesAlongInSync) {
    // Clicks at 120 BPM from 0.98 s: each lands just before a frame at 10 fps,
    // so the frame at the next tenth is the first to have passed it. Bar one
    // starts on the first beat; the kick comes on the second, at 1.48 s: frame 15.
    TrackSpec spec;
    spec.bpm = 120.0;
    spec.intro = 0.98;
    spec.seconds = 10.0;  // aubio hears a few seconds before it gives beats
    spec.noise = 0.01;
    const GeneratedTrack track = GenerateTrack(spec);
    ASSERT_TRUE(WriteWav(Out("clicks.wav").string(), track));
    constexpr int kFirstKickFrame = 15;
    auto run = [&](const std::string& name, const Args& args) {
        fs::create_directory(Out(name));
        const Outcome r = Render(Concat({"--frames", "20", "--set", "Style=Wet Fall", "--output",
                                         (Out(name) / "f%d.png").string()},
                                        args));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r;
    };
    run("kick", {"--set", "Beat Kick=1", "--audio", Out("clicks.wav").string()});
    run("still", {"--set", "Beat Kick=0", "--audio", Out("clicks.wav").string()});
    auto frame = [&](const std::string& name, int i) {
        return ReadBytes(Out(name) / ("f" + std::to_string(i) + ".png"));
    };
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        ASSERT_FALSE(frame("kick", i).empty());
        // Nothing kicks in the silence or on the downbeat that starts the count.
        EXPECT_EQ(frame("kick", i) == frame("still", i), i < kFirstKickFrame);
    }

    // The video carries the same sound from the same start, and says the tempo.
    const Outcome video = Fxhost({"render", SILKRUN_PLUGIN_PATH, "--size", "64x36", "--fps", "10",
                                  "--frames", "30", "--audio", Out("clicks.wav").string(),
                                  "--output", Out("clip.mp4").string()});
    ASSERT_EQ(video.exitCode, 0) << video.err;
    const std::size_t said = video.err.find("audio tempo ");
    ASSERT_NE(said, std::string::npos) << video.err;
    EXPECT_NEAR(std::atof(video.err.c_str() + said + 12), 120.0, 1.0) << video.err;
    const Outcome sound = RunProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-i",
                                      Out("clip.mp4").string(), "-ac", "1", "-ar", "44100", "-f",
                                      "f32le", Out("sound.raw").string()},
                                     root_);
    ASSERT_EQ(sound.exitCode, 0) << sound.err;
    const std::string bytes = ReadBytes(Out("sound.raw"));
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    EXPECT_NEAR(static_cast<double>(samples.size()) / 44100.0, 3.0, 0.05);
    std::size_t first = 0;
    while (first < samples.size() && std::fabs(samples[first]) < 0.3f) ++first;
    const double onset = static_cast<double>(first) / 44100.0;
    EXPECT_NEAR(onset, track.beats.front(), 0.005);
    EXPECT_EQ(static_cast<int>(std::floor(onset * 10)), 9) << "the first click belongs to frame 9";
}

TEST_F(FxhostRender, AudioWithoutALengthRendersTheWholeTrack) {
    TrackSpec clicks;
    clicks.seconds = 2.0;
    clicks.noise = 0.01;
    ASSERT_TRUE(WriteWav(Out("clicks.wav").string(), GenerateTrack(clicks)));
    fs::create_directory(Out("seq"));
    const Outcome run = Fxhost({"render", SILKRUN_PLUGIN_PATH, "--size", "32x18", "--fps", "10",
                                "--audio", Out("clicks.wav").string(), "--set", "Beat Kick=1",
                                "--output", (Out("seq") / "f%02d.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("rendering the whole track: 2.0 s, 20 frames"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(Out("seq") / "f19.png"));
    EXPECT_FALSE(fs::exists(Out("seq") / "f20.png"));
}

// A track whose beat is not sure keeps the fixed tempo and says why: the
// tempo it heard and how sure, or no beat at all for noise.
TEST_F(FxhostRender, AudioNotSureSaysWhatItHeard) {
    TrackSpec groove;  // hats on the eighths at 87: 87 or 174, not sure which
    groove.sound = TrackSpec::Sound::kGroove;
    groove.bpm = 87.0;
    groove.seconds = 8.0;
    TrackSpec noise;
    noise.sound = TrackSpec::Sound::kNoise;
    noise.seconds = 3.0;
    const struct {
        const char* file;
        TrackSpec spec;
        const char* said;
    } kCases[] = {
        {"groove.wav", groove, "not sure of the beat of"},
        {"noise.wav", noise, "found no steady beat in"},
    };
    for (const auto& c : kCases) {
        ASSERT_TRUE(WriteWav(Out(c.file).string(), GenerateTrack(c.spec)));
        const Outcome run = Render({"--frames", "1", "--audio", Out(c.file).string(), "--output",
                                    Out("o.png").string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("using the fixed tempo, the effect's own 120 BPM (--bpm sets another)"),
                  std::string::npos)
            << run.err;
        const std::size_t heard = run.err.find("heard ");
        if (c.spec.sound == TrackSpec::Sound::kGroove) {
            ASSERT_NE(heard, std::string::npos) << run.err;
            const double bpm = std::atof(run.err.c_str() + heard + 6);
            const double octaves = std::log2(bpm / groove.bpm);
            EXPECT_NEAR(octaves, std::round(octaves), 0.02) << "heard " << bpm << ", no octave of " << groove.bpm;
        } else {
            EXPECT_EQ(heard, std::string::npos) << run.err;
        }
    }
}

TEST_F(FxhostRender, VideoRoundTripThroughFfmpeg) {
    // No skip when ffmpeg is missing: video in and out is part of what fxhost does.
    const Outcome clip = Render({"--frames", "6", "--output", Out("clip.mp4").string()});
    ASSERT_EQ(clip.exitCode, 0) << clip.err;
    ASSERT_TRUE(fs::is_regular_file(Out("clip.mp4")));

    const Outcome probe =
        RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                    "-show_entries", "stream=width,height,nb_read_frames", "-of",
                    "default=noprint_wrappers=1", Out("clip.mp4").string()},
                   root_);
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_EQ(probe.out, "width=64\nheight=36\nnb_read_frames=6\n");

    const Outcome reread = Render({"--input", Out("clip.mp4").string(), "--frames", "3", "--output",
                               Out("f%d.png").string()});
    ASSERT_EQ(reread.exitCode, 0) << reread.err;
    for (const char* name : {"f0.png", "f1.png", "f2.png"}) {
        SCOPED_TRACE(name);
        Image frame;
        if (!LoadPng(Out(name), frame)) continue;
        EXPECT_EQ(frame.width, 64);
        EXPECT_EQ(frame.height, 36);
        // The video was laid over the opaque background, so unlike the built-in
        // performer its corners are solid: the frames really came from the clip.
        EXPECT_EQ(frame.Pixel(0, 0)[3], 255);
    }
}

// A video input is rendered whole unless a length is given, and an --audio
// track beside it is cut to the video: the pictures are what is being made.
TEST_F(FxhostRender, VideoInputRendersItsWholeLength) {
    const Outcome made = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                     "testsrc=size=64x36:rate=25:duration=1.5", "-pix_fmt",
                                     "yuv420p", Path("clip.mp4").string()},
                                    root_);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    TrackSpec clicks;
    clicks.seconds = 3.0;
    clicks.noise = 0.01;
    ASSERT_TRUE(WriteWav(Path("clicks.wav").string(), GenerateTrack(clicks)));

    const struct {
        const char* name;
        Args args;
        int frames;
        const char* says;  // "" for nothing said
    } cases[] = {
        {"whole", {}, 15, "rendering the whole video: 1.5 s, 15 frames\n"},
        {"frames given", {"--frames", "4"}, 4, ""},
        {"seconds given", {"--seconds", "0.5"}, 5, ""},
        {"quiet", {"--quiet"}, 15, ""},
        {"with a longer track",
         {"--audio", Path("clicks.wav").string()},
         15,
         "rendering the whole video: 1.5 s, 15 frames; the --audio track is cut to it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Out(c.name);
        fs::create_directory(folder);
        const Outcome run = Fxhost(Concat({"render", SILKRUN_PLUGIN_PATH, "--fps", "10", "--input",
                                           Path("clip.mp4").string(), "--output",
                                           (folder / "f%02d.png").string()},
                                          c.args));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(fs::exists(folder / SequenceFrame(c.frames - 1)));
        EXPECT_FALSE(fs::exists(folder / SequenceFrame(c.frames)));
        if (*c.says)
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        else
            EXPECT_EQ(run.err.find("rendering the whole"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("rendering the whole track"), std::string::npos) << run.err;
    }

    // Into a video, the sound goes only as far as the pictures.
    const Outcome clip = Render({"--input", Path("clip.mp4").string(), "--audio",
                                 Path("clicks.wav").string(), "--output", Out("o.mp4").string()});
    ASSERT_EQ(clip.exitCode, 0) << clip.err;
    const Outcome probe = RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=duration",
                                      "-of", "csv=p=0", Out("o.mp4").string()},
                                     root_);
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    std::istringstream durations(probe.out);
    int streams = 0;
    for (double seconds = 0.0; durations >> seconds; ++streams) EXPECT_NEAR(seconds, 1.5, 0.1);
    EXPECT_EQ(streams, 2) << probe.out;
}

TEST_F(FxhostRender, ContactSheetHoldsUpToTwelveFramesFourAcross) {
    const struct {
        int frames, width, height;
    } cases[] = {{1, 64, 36}, {6, 4 * 64, 2 * 36}, {20, 4 * 64, 3 * 36}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames");
        const Outcome run = Render({"--frames", std::to_string(c.frames), "--contact-sheet",
                                Out("sheet.png").string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        Image sheet;
        if (!LoadPng(Out("sheet.png"), sheet)) continue;
        EXPECT_EQ(sheet.width, c.width);
        EXPECT_EQ(sheet.height, c.height);
    }
}

// Under 120-pixel pictures a sweep's labels are one 12-pixel line, after a
// two-pixel gap.
constexpr int kLabelBand = 14;

// A sweep renders the same run once per value, each on a fresh instance, and
// lays the last frames side by side with a two-pixel gap.
TEST_F(FxhostRender, SweepShowsEveryValueOfOneControlSideBySide) {
    const struct {
        Args args;
        std::vector<std::string> lines;  // value, tab, the plug-in's text
    } cases[] = {
        {{"--sweep", "Thickness"}, {"0\t0.00", "0.25\t0.25", "0.5\t0.50", "0.75\t0.75", "1\t1.00"}},
        {{"--sweep", "Direction", "--sweep-steps", "3"}, {"-180\t-180.00", "0\t0.00", "180\t180.00"}},
        {{"--sweep", "Follow Subject"}, {"0\tOff", "1\tOn"}},
        // A colour goes round the wheel, all three parts at once.
        {{"--sweep", "Custom Color", "--sweep-steps", "3", "--set", "Hair Color=Custom"},
         {"#ff3333\t#ff3333", "#33ff33\t#33ff33", "#3333ff\t#3333ff"}},
        {{"--sweep", "Quality", "--set", "Mix=0"},
         {"0\tAuto", "1\tLow", "2\tMedium", "3\tHigh", "4\tFull Size"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const Outcome run = Render(Concat(c.args, {"--frames", "2", "--output", Out("strip.png").string()}));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> lines;
        std::istringstream out(run.out);
        for (std::string line; std::getline(out, line);) lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        Image strip;
        if (!LoadPng(Out("strip.png"), strip)) continue;
        const int n = static_cast<int>(c.lines.size());
        ASSERT_EQ(strip.width, n * 64 + (n - 1) * 2);
        ASSERT_EQ(strip.height, 36 + kLabelBand);
        // Each value's text is written under its picture: the bands of two
        // different values differ, and hold light text on the dark background.
        int ink = 0, unlike = 0;
        for (int y = 36; y < strip.height; ++y)
            for (int x = 0; x < 64; ++x) {
                ink += strip.Pixel(x, y)[0] > 200;
                unlike += strip.Pixel(x, y)[0] != strip.Pixel(x + 66, y)[0];
            }
        EXPECT_GT(ink, 10) << "no label under the first picture";
        EXPECT_GT(unlike, 0) << "the first two labels are alike";
        // With Mix at 0 every frame is the input, so every cell is the same.
        const bool alike = c.args.back() == "Mix=0";
        bool differ = false;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 64; ++x)
                for (int k = 0; k < 3; ++k)
                    differ = differ || strip.Pixel(x, y)[k] != strip.Pixel(x + 66, y)[k];
        EXPECT_NE(differ, alike) << "first and second cell";
    }
}

TEST_F(FxhostRender, SweepSaysWhereItWroteAndShowsProgress) {
    const Outcome run = Fxhost({"render", SILKRUN_PLUGIN_PATH, "--size", "64x36", "--frames", "2",
                                "--sweep", "Follow Subject", "--progress", "--output",
                                Out("strip.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("4/4 frames"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("wrote " + Out("strip.png").string()), std::string::npos) << run.err;
}

TEST_F(FxhostRender, SweepOfAnUnknownControlSuggestsOneAndWritesNothing) {
    const Outcome run = Render({"--sweep", "Thicknes", "--output", Out("strip.png").string()});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("did you mean \"Thickness\""), std::string::npos) << run.err;
    EXPECT_TRUE(OutFiles().empty());
}

// The built-in performer filmed in front of a green cloth: --key takes the
// cloth out on the way in, so the effect sees (nearly) the keyed performer
// and grows its strands from the subject, not from the whole frame.
TEST_F(FxhostRender, KeyTakesTheClothOutBeforeTheEffect) {
    const Image performer = MakePerformer(64, 36, 0.0);
    Image straight = performer;
    Unpremultiply(straight);
    std::string error;
    ASSERT_TRUE(WritePng(Path("keyed.png").string(), straight, true, &error)) << error;
    ASSERT_TRUE(WritePng(Path("green.png").string(), InFrontOfCloth(performer, kStudioGreen), true,
                         &error))
        << error;

    // Mix at 0 passes the (keyed) input through.
    const Outcome through = Render({"--input", Path("green.png").string(), "--key", "green",
                                    "--set", "Mix=0", "--frames", "1", "--output",
                                    Out("through.png").string()});
    ASSERT_EQ(through.exitCode, 0) << through.err;
    Image passed;
    ASSERT_TRUE(LoadPng(Out("through.png"), passed));
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 20}, {63, 20}})
        EXPECT_EQ(passed.Pixel(x, y)[3], 0) << x << "," << y;
    EXPECT_EQ(passed.Pixel(32, 35)[3], 255);  // the shoulders
    EXPECT_EQ(passed.Pixel(32, 12)[3], 255);  // the face

    const auto frame = [&](const Args& args, const std::string& name) {
        const Outcome run = Render(Concat(args, {"--frames", "3", "--output", Out(name).string()}));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        Image image;
        LoadPng(Out(name), image);
        return image;
    };
    const Image reference = frame({"--input", Path("keyed.png").string()}, "reference.png");
    const Image keyed = frame({"--input", Path("green.png").string(), "--key", "green"}, "k.png");
    const Image unkeyed = frame({"--input", Path("green.png").string()}, "u.png");
    const auto mean = [](const Image& a, const Image& b) {
        double sum = 0.0;
        for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
            sum += std::abs(a.rgba[i] - b.rgba[i]);
        return sum / static_cast<double>(a.rgba.size());
    };
    const double keyedOff = mean(keyed, reference), unkeyedOff = mean(unkeyed, reference);
    // At 64 x 36 the subject's soft edge is a good part of the picture: the
    // key's edge lies a little off the drawn one (about 7 here, 114 unkeyed).
    EXPECT_LT(keyedOff, 12.0) << "keyed input far from the keyed performer's look";
    EXPECT_GT(unkeyedOff, 8.0 * keyedOff) << "the key made too little difference";
}

// --key auto reads the cloth from the picture's border: the backdrop goes and
// the subject stays, at a similarity it says; a similarity given wins.
TEST_F(FxhostRender, KeyAutoTakesTheBackdropOutAndKeepsTheSubject) {
    const Image performer = MakePerformer(160, 90, 0.0);
    for (const std::uint8_t* cloth : {kStudioGreen, kStudioBlue}) {
        SCOPED_TRACE(cloth == kStudioGreen ? "green" : "blue");
        std::string error;
        ASSERT_TRUE(WritePng(Path("cloth.png").string(), InFrontOfCloth(performer, cloth), true,
                             &error))
            << error;
        const Outcome run = Fxhost({"render", SILKRUN_PLUGIN_PATH, "--input",
                                    Path("cloth.png").string(), "--key", "auto", "--set", "Mix=0",
                                    "--frames", "1", "--output", Out("o.png").string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::size_t said = run.err.find("--key auto picked #");
        ASSERT_NE(said, std::string::npos) << run.err;
        const std::size_t at = run.err.find(" at similarity ", said);
        ASSERT_NE(at, std::string::npos) << run.err;
        const double similarity = std::atof(run.err.c_str() + at + 15);
        EXPECT_GT(similarity, 0.0);
        EXPECT_LT(similarity, 150.0) << "wider than the cloth needs";
        EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;

        Image keyed;
        ASSERT_TRUE(LoadPng(Out("o.png"), keyed));
        double clothGone = 0.0, cloths = 0.0, subjectKept = 0.0, subjects = 0.0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 160; ++x) {
                const int drawn = performer.Pixel(x, y)[3], left = keyed.Pixel(x, y)[3];
                if (drawn == 0) cloths += 1.0, clothGone += 1.0 - left / 255.0;
                if (drawn == 255) subjects += 1.0, subjectKept += left / 255.0;
            }
        EXPECT_GT(clothGone / cloths, 0.99);
        EXPECT_GT(subjectKept / subjects, 0.99);

        const Outcome given = Fxhost({"render", SILKRUN_PLUGIN_PATH, "--input",
                                      Path("cloth.png").string(), "--key", "auto",
                                      "--key-similarity", "300", "--frames", "1", "--output",
                                      Out("o.png").string()});
        ASSERT_EQ(given.exitCode, 0) << given.err;
        EXPECT_NE(given.err.find(" at similarity 300\n"), std::string::npos) << given.err;
    }
}

// A key that takes out nothing or everything says so after the first frame,
// quiet or not: both look like an effect that does nothing.
TEST_F(FxhostRender, KeyThatTakesNothingOrAllSaysSo) {
    std::string error;
    ASSERT_TRUE(WritePng(Path("green.png").string(),
                         InFrontOfCloth(MakePerformer(64, 36, 0.0), kStudioGreen), true, &error))
        << error;
    const struct {
        const char* name;
        Args key;
        const char* says;  // "" for no warning
    } cases[] = {
        {"matches nothing", {"--key", "#ff00ff"}, "is the key colour the backdrop's?"},
        {"matches all", {"--key", "green", "--key-similarity", "1000"}, "the subject too: lower --key-similarity"},
        {"matches the cloth", {"--key", "green"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = Render(Concat(c.key, {"--input", Path("green.png").string(), "--frames",
                                                  "3", "--output", Out("o.png").string()}));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::size_t warning = run.err.find("warning: the key took out");
        if (*c.says) {
            EXPECT_NE(warning, std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find("warning", warning + 1), std::string::npos)
                << "said more than once: " << run.err;
        } else {
            EXPECT_EQ(warning, std::string::npos) << run.err;
        }
    }
}

TEST_F(FxhostRender, PngKeepsStraightAlpha) {
    // Glow spreads a faint haze over the whole frame; without it the background
    // around the performer stays empty.
    const std::uint8_t background[3] = {0x40, 0x80, 0xc0};
    const Outcome run = Render({"--frames", "1", "--set", "Glow=0", "--background", "#4080c0",
                            "--output", Out("frame.png").string(), "--contact-sheet",
                            Out("sheet.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Image frame, sheet;
    ASSERT_TRUE(LoadPng(Out("frame.png"), frame));
    ASSERT_TRUE(LoadPng(Out("sheet.png"), sheet));
    ASSERT_EQ(frame.width, 64);
    ASSERT_EQ(frame.height, 36);
    ASSERT_EQ(sheet.width, 64);  // one frame: the sheet is that frame over the background
    ASSERT_EQ(sheet.height, 36);

    const std::pair<int, int> corners[] = {{0, 0}, {63, 0}, {0, 35}, {63, 35}};
    for (const auto& [x, y] : corners)
        EXPECT_EQ(frame.Pixel(x, y)[3], 0) << x << "," << y;
    EXPECT_EQ(frame.Pixel(32, 35)[3], 255);  // the performer's shoulders

    // A PNG holds straight alpha: laid over the background by the usual formula
    // it must give what the host's own compositing gave. Premultiplied colour
    // stored as straight would darken every soft edge.
    int softEdges = 0;
    int worst = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint8_t* p = frame.Pixel(x, y);
            const std::uint8_t* s = sheet.Pixel(x, y);
            if (p[3] > 0 && p[3] < 255) ++softEdges;
            for (int c = 0; c < 3; ++c) {
                const double over = (p[c] * p[3] + background[c] * (255.0 - p[3])) / 255.0;
                worst = std::max(worst, static_cast<int>(std::abs(over - s[c]) + 0.5));
            }
        }
    EXPECT_GT(softEdges, 0);
    EXPECT_LE(worst, 2);
}

TEST_F(FxhostRender, ProgressBarOnlyWhenAskedOffATerminal) {
    const struct {
        Args flags;
        bool bar;
    } cases[] = {{{}, false}, {{"--progress"}, true}, {{"--progress", "--quiet"}, false}};
    for (const auto& c : cases) {
        const Args args = Concat({"render", SILKRUN_PLUGIN_PATH, "--size", "64x36", "--frames", "2",
                                  "--output", Out("frame.png").string()},
                                 c.flags);
        SCOPED_TRACE(args.back());
        const Outcome run = Fxhost(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err.find("\r[") != std::string::npos, c.bar) << run.err;
        EXPECT_EQ(run.err.find("2/2 frames") != std::string::npos, c.bar) << run.err;
    }
}

// A steady frame does only the work the passes need: no allocation, no GL
// query that stalls the driver, no readback or sync, no rebuilt target or
// program, also when it draws with programs built without switched-off stages.
// Counted by fxhost bench's layer in front of the driver, not timed.
TEST_F(FxhostRender, SteadyFrameMakesOnlyTheGLCallsItNeeds) {
    const struct {
        const char* label;
        Args settings;
        long long fewestCalls, mostCalls;
    } cases[] = {
        // Six passes with about ninety uniform settings between them.
        {"defaults", {}, 100, 200},
        {"stages off",
         {"--set", "Caustics=0", "--set", "Wrap Shine=0", "--set", "Drips=0", "--set", "Glow=0"},
         100, 200},
        // No strand, flow or comb pass, and a composite that only shows the input.
        {"Mix 0", {"--set", "Mix=0"}, 40, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path json = Out("bench.json");
        const Outcome run =
            Fxhost(Concat({"bench", SILKRUN_PLUGIN_PATH, "--size", "64x36", "--frames", "4",
                           "--warmup", "3", "--json", json.string()},
                          c.settings));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const nlohmann::json figures = nlohmann::json::parse(ReadBytes(json));
        ASSERT_TRUE(figures.at("counting_layer").get<bool>());
        EXPECT_EQ(figures.at("heap_allocations").get<long long>(), 0);
        const auto& calls = figures.at("gl_calls_by_name");
        for (const char* name :
             {"glGetUniformLocation", "glGetError", "glFenceSync", "glClientWaitSync",
              "glDeleteSync", "glCheckFramebufferStatus", "glTexImage2D", "glGenTextures",
              "glGenFramebuffers", "glDeleteTextures", "glCreateShader", "glShaderSource",
              "glCompileShader", "glLinkProgram", "glGetShaderiv", "glGetProgramiv",
              "glMapBufferRange"})
            EXPECT_FALSE(calls.contains(name)) << name << " in a steady frame";
        // The one state query a frame needs: the host's viewport, to give it back.
        EXPECT_EQ(calls.value("glGetIntegerv", 0), 1);
        EXPECT_GE(figures.at("gl_calls_per_frame").get<long long>(), c.fewestCalls);
        EXPECT_LE(figures.at("gl_calls_per_frame").get<long long>(), c.mostCalls);
    }
}

// The stall table: every event, with the driver's cache off and on, each
// measured in a process of its own as a live host runs; the first frames show
// the input while the effect warms up, then the effect shows in full; a second
// instance on the same context reuses the first one's programs.
TEST_F(FxhostRender, HitchTableMeasuresEveryEventWithTheCacheOffAndOn) {
    const fs::path json = Out("hitch.json");
    const Outcome run = Fxhost({"bench", SILKRUN_PLUGIN_PATH, "--size", "64x36", "--hitch",
                                "--json", json.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("| first instance: longest frame call in its first 5 s |"),
              std::string::npos)
        << run.out;
    const nlohmann::json figures = nlohmann::json::parse(ReadBytes(json));
    for (const char* column : {"Cache off", "Cache on"}) {
        SCOPED_TRACE(column);
        const nlohmann::json& c = figures.at(column);
        ASSERT_GT(c.at("steady_ms").get<double>(), 0.0);
        std::map<std::string, double> ms, count;
        for (const auto& row : c.at("rows")) {
            if (row.contains("count"))
                count[row.at("event")] = row.at("count");
            else
                ms[row.at("event")] = row.at("ms");
        }
        for (const char* event :
             {"first instance: instantiate", "first instance: longest frame call in its first 5 s",
              "first instance: from instantiate to the effect in full",
              "second instance: instantiate", "second instance: first frame",
              "first frame after \"Caustics\" → 0", "first frame after \"Mix\" → 0",
              "first frame after \"Mix\" back to 1.00",
              "worst of the next 8 frames after \"Glow\" → 0"})
            EXPECT_TRUE(ms.count(event)) << event;
        EXPECT_GE(count["first instance: frames that showed the input"], 1.0);
        EXPECT_GT(ms["first instance: from instantiate to the effect in full"], 0.0);
        EXPECT_LT(ms["second instance: instantiate"], ms["first instance: instantiate"]);
    }
}

// The validator fails a plug-in with real faults and names each one.
TEST_F(FxhostRender, ValidatorFailsAFaultyPluginNamingEachFault) {
    const Outcome run = Fxhost({"validate", FAULTY_PLUGIN_PATH, "--strictness", "1", "--junit",
                                Out("report.xml").string()});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    for (const char* fault :
         {"FAIL [gl discipline] parameter, beat, time, resize and event codes make no GL call: "
          "called glGetError",
          "FAIL [lifecycle] no GL object left after the create/delete loop: texture",
          "FAIL [frames] the host's GL state is as it was after every frame: scissor test was (0), "
          "now (1)",
          "FAIL [real-time] no heap allocation in"})
        EXPECT_NE(run.out.find(fault), std::string::npos) << fault << "\n" << run.out;
    EXPECT_NE(run.out.find(" passed, "), std::string::npos);
    const std::string report = ReadBytes(Out("report.xml"));
    EXPECT_NE(report.find("<failure message="), std::string::npos);
}

// Every look in presets/ loads without a clamped value and renders a frame of
// its own: none is silently the default or a copy of another.
TEST_F(FxhostRender, EveryPresetRendersItsOwnLook) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(SILKRUN_PRESETS_DIR))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    ASSERT_FALSE(names.empty());

    std::vector<std::pair<std::string, std::string>> frames = {
        {"(defaults)", LastFrame({}, "defaults.png")}};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Outcome run = Render({"--preset", name, "--frames", "2", "--bpm", "128", "--output",
                                    Out(name + ".png").string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");  // a clamped or unknown value would warn here
        frames.emplace_back(name, ReadBytes(Out(name + ".png")));
    }
    for (std::size_t a = 0; a < frames.size(); ++a)
        for (std::size_t b = a + 1; b < frames.size(); ++b)
            EXPECT_FALSE(frames[a].second == frames[b].second)
                << frames[a].first << " and " << frames[b].first << " render alike";
}

// A release keeps presets/ beside fxhost; a name is looked up there before the
// project's folder.
TEST_F(FxhostRender, PresetBesideTheExecutableComesFirst) {
    fs::create_directories(Path("bin/presets"));
    fs::copy_file(FXHOST_PATH, Path("bin/fxhost"));
    WriteText(Path("bin/presets/wet-fall.json"), R"({"Style": "Tangle", "Strands": 0.4})");
    const Args render = {"render", SILKRUN_PLUGIN_PATH, "--size", "64x36", "--frames", "2",
                         "--fps", "10", "--quiet"};
    auto frame = [&](const std::string& program, const std::string& preset, const std::string& name) {
        const Outcome run = RunProgram(
            Concat(Concat({program}, render), {"--preset", preset, "--output", Out(name).string()}),
            root_);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return ReadBytes(Out(name));
    };
    const std::string beside = frame(Path("bin/fxhost").string(), "wet-fall", "beside.png");
    ASSERT_FALSE(beside.empty());
    EXPECT_TRUE(beside == frame(FXHOST_PATH, Path("bin/presets/wet-fall.json").string(), "path.png"));
    EXPECT_FALSE(beside == frame(FXHOST_PATH, "wet-fall", "project.png"));
}

TEST_F(FxhostInfo, VersionIsTheProjectsAndAgreesWithThePlugin) {
    const Outcome version = Fxhost({"--version"});
    ASSERT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, std::string("fxhost ") + SILKRUN_VERSION + "\n");
    // The plug-in reports major.minor to hosts.
    const Outcome info = Fxhost({"info", SILKRUN_PLUGIN_PATH});
    const std::string majorMinor = std::to_string(SILKRUN_VERSION_MAJOR) + "." +
                                   std::to_string(SILKRUN_VERSION_MINOR);
    EXPECT_EQ(std::string(SILKRUN_VERSION).rfind(majorMinor + ".", 0), 0u);
    EXPECT_NE(info.out.find(") version " + majorMinor + ", "), std::string::npos) << info.out;
}

enum class Source { kNone, kPng, kSequence, kVideo };

struct FitCase {
    const char* name;
    Source source;
    int inWidth, inHeight;
    Args size;               // empty: no --size
    int outWidth, outHeight;
    int x, y, width, height; // where the picture lands; 0 wide: not checked
};
void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

const FitCase kFitCases[] = {
    {"SquarePngRendersSquare", Source::kPng, 40, 40, {}, 40, 40, 0, 0, 40, 40},
    {"SequenceTakesItsFramesSize", Source::kSequence, 30, 20, {}, 30, 20, 0, 0, 30, 20},
    {"VideoTakesItsOwnSize", Source::kVideo, 48, 32, {}, 48, 32, 0, 0, 48, 32},
    {"PerformerKeepsTheDefaultSize", Source::kNone, 0, 0, {}, 1280, 720, 0, 0, 0, 0},
    {"WideSizeBarsASquareLeftAndRight", Source::kPng, 40, 40, {"--size", "64x36"}, 64, 36, 14, 0, 36, 36},
    {"SquareSizeBarsAWidePictureAboveAndBelow", Source::kPng, 64, 36, {"--size", "32x32"}, 32, 32, 0, 7, 32, 18},
    {"SameProportionsFillTheOutput", Source::kPng, 32, 18, {"--size", "64x36"}, 64, 36, 0, 0, 64, 36},
    {"WideSequenceInATallOutput", Source::kSequence, 30, 20, {"--size", "20x40"}, 20, 40, 0, 13, 20, 13},
    {"VideoFittedIntoASquare", Source::kVideo, 48, 32, {"--size", "32x32"}, 32, 32, 0, 5, 32, 21},
};

class FxhostFit : public FxhostTest, public ::testing::WithParamInterface<FitCase> {
protected:
    // An opaque input of the case's kind and size; empty for the performer.
    std::string MakeInput(const FitCase& c) const {
        Image picture;
        picture.Resize(c.inWidth, c.inHeight);
        std::fill(picture.rgba.begin(), picture.rgba.end(), std::uint8_t{255});
        std::string error;
        switch (c.source) {
        case Source::kNone:
            return "";
        case Source::kPng:
            EXPECT_TRUE(WritePng(Path("in.png").string(), picture, true, &error)) << error;
            return Path("in.png").string();
        case Source::kSequence:
            for (const char* name : {"in1.png", "in2.png"})
                EXPECT_TRUE(WritePng(Path(name).string(), picture, true, &error)) << error;
            return Path("in%d.png").string();
        case Source::kVideo: {
            // A video is laid over the background: opaque everywhere.
            const Outcome run = Fxhost({"render", SILKRUN_PLUGIN_PATH, "--quiet", "--frames", "2",
                                        "--size", std::to_string(c.inWidth) + "x" + std::to_string(c.inHeight),
                                        "--output", Path("in.mp4").string()});
            EXPECT_EQ(run.exitCode, 0) << run.err;
            return Path("in.mp4").string();
        }
        }
        return "";
    }
};

// With "Mix" at 0 the effect shows its input, so the output's alpha shows
// where the picture landed: opaque inside, transparent bars outside.
TEST_P(FxhostFit, PicturesKeepTheirProportions) {
    const FitCase& c = GetParam();
    const std::string input = MakeInput(c);
    Args args = {"render", SILKRUN_PLUGIN_PATH, "--quiet", "--frames", "1", "--set", "Mix=0",
                 "--output", Out("o.png").string()};
    if (!input.empty()) args = Concat(args, {"--input", input});
    const Outcome run = Fxhost(Concat(args, c.size));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Image out;
    ASSERT_TRUE(LoadPng(Out("o.png"), out));
    ASSERT_EQ(out.width, c.outWidth);
    ASSERT_EQ(out.height, c.outHeight);
    if (c.width == 0) return;
    int wrong = 0;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const bool inside = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
            if (out.Pixel(x, y)[3] != (inside ? 255 : 0) && ++wrong <= 5)
                ADD_FAILURE() << "alpha " << int(out.Pixel(x, y)[3]) << " at " << x << "," << y;
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, FxhostFit, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
