// The parts of fxhost view that need neither a window nor GL: fitting the
// picture, the clock and beat, the script, the panel's layout and the looks.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <fstream>
#include <string>
#include <vector>

#include "host/core/fit_rect.h"
#include "host/core/look.h"
#include "host/view/audio_following.h"
#include "host/view/key_map.h"
#include "host/view/live_clock.h"
#include "host/view/panel_layout.h"
#include "host/view/preset_store.h"
#include "host/view/view_script.h"
#include "support/generated_audio.h"

namespace fs = std::filesystem;

namespace {

// A view area, a picture size and the placement expected for them. The area comes first here,
// while FitPlacement takes the picture's size first, so the call in the loop swaps the pairs.
struct FitCase {
    int areaW, areaH, w, h;
    FitRect expected;
};

TEST(FitPlacement, KeepsAspectAndCentresInTheViewArea) {
    // The picture is scaled by the smaller of the two ratios and the spare space is halved,
    // rounding down. For 200x50 in 100x100 the scale is 0.5, giving 100x25; 75 rows are spare and
    // 37 of them go before the picture. For 881x760 one column is spare, and half of one rounds to
    // 0.
    const FitCase cases[] = {
        {160, 400, 160, 90, {0, 155, 160, 90}},  // same width: pixel for pixel
        {320, 180, 160, 90, {0, 0, 320, 180}},   // scaled up to fill
        {100, 100, 200, 50, {0, 37, 100, 25}},   // wide picture in a square
        {100, 100, 50, 200, {37, 0, 25, 100}},   // tall picture in a square
        {881, 760, 880, 760, {0, 0, 880, 760}},  // one spare column stays empty
        {0, 100, 10, 10, {0, 0, 0, 0}},          // no area: nothing drawn
        {100, 100, 0, 10, {0, 0, 0, 0}},
    };
    for (const FitCase& c : cases) {
        const FitRect r = FitPlacement(c.w, c.h, c.areaW, c.areaH);
        EXPECT_EQ(r.x, c.expected.x) << c.areaW << "x" << c.areaH << " " << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.expected.y) << c.areaW << "x" << c.areaH << " " << c.w << "x" << c.h;
        EXPECT_EQ(r.width, c.expected.width) << c.areaW << "x" << c.areaH;
        EXPECT_EQ(r.height, c.expected.height) << c.areaW << "x" << c.areaH;
    }
}

TEST(LiveClock, FixedStepGivesRenderTimes) {
    LiveClock clock(30.0);
    for (int i = 1; i <= 90; ++i) {
        clock.Advance(123.0);  // the wall clock is ignored with a fixed step
        // This is an exact comparison of doubles, so the fixed-step time has to come out as the
        // same bits as i / 30.0. A sum of rounded 1/30 steps is liable to differ in the last bits.
        EXPECT_EQ(clock.time(), i / 30.0) << "frame " << i;
    }
}

TEST(LiveClock, PauseHoldsAndStepMovesOneFrame) {
    LiveClock clock(10.0);
    // At 10 frames a second each Advance is worth 0.1 s. This one is played; the two after
    // SetPlaying(false) must add nothing.
    clock.Advance(0);
    clock.SetPlaying(false);
    clock.Advance(0);
    clock.Advance(0);
    EXPECT_DOUBLE_EQ(clock.time(), 0.1);
    // One request is worth one frame even though the clock stays paused: the next Advance brings
    // 0.2, and the one after it must leave the time there.
    clock.StepOnce();
    clock.Advance(0);
    EXPECT_DOUBLE_EQ(clock.time(), 0.2);
    clock.Advance(0);
    EXPECT_DOUBLE_EQ(clock.time(), 0.2);
}

TEST(LiveClock, SpeedScalesFromNowOn) {
    LiveClock clock(10.0);
    clock.Advance(0);
    // Only later frames are scaled: 0.1 s at speed 1, then 0.1 s doubled, makes 0.3. Scaling the
    // whole elapsed time would give 0.4.
    clock.SetSpeed(2.0);
    clock.Advance(0);
    EXPECT_NEAR(clock.time(), 0.3, 1e-12);
    // Without a fixed step the clock moves by the seconds handed to Advance, so 1.0 s at half
    // speed is 0.5.
    LiveClock wall;
    wall.SetSpeed(0.5);
    wall.Advance(1.0);
    EXPECT_NEAR(wall.time(), 0.5, 1e-12);
    wall.SetSpeed(-1.0);  // refused
    EXPECT_EQ(wall.speed(), 0.5);
}

TEST(LiveClock, BeatIsRenderBpmsOnTheClocksTime) {
    // The view's beat is its show core's tempo at the clock's time: on a
    // fixed step that is exactly what render --bpm sends for frame i at i / fps.
    LiveClock clock(30.0);
    ShowCore show;
    ASSERT_TRUE(show.TypeTempo(124.0));
    FixedTempo rendered(124.0);  // render --bpm 124's tempo
    for (int i = 1; i < 200; ++i) {
        clock.Advance(0);
        // The beat is dereferenced unchecked, which relies on the tempo typed above being in force
        // on every frame. The phases are compared exactly, so both sides need the same time and
        // the same arithmetic.
        const HostBeat sent = *show.Frame(clock.time(), {}).beat;
        EXPECT_EQ(sent.barPhase, rendered.At(i / 30.0)->barPhase) << "frame " << i;
    }
}

// A file is heard in step with the view's clock (a paused clock hears nothing
// more), and after the file's end the tempo it found is held.
TEST(AudioFollowing, HearsAFileInStepWithTheClock) {
    TrackSpec spec;
    spec.bpm = 128.0;
    spec.seconds = 12.0;
    spec.noise = 0.03;
    // Twelve seconds at 128 beats a minute with a little noise: long enough for a tempo to be
    // found before the end, and short enough for the loop below to run past it.
    const GeneratedTrack track = GenerateTrack(spec);
    LiveClock clock(30.0);
    ShowCore show;
    HeardBeat heard;
    std::vector<std::string> said;
    // The follower is given the clock, the show and the heard beat, and the lambda holds said by
    // reference. All of them are declared before it so that they outlive it.
    AudioFollowing audio(clock, show, heard, [&said](const std::string& m) { said.push_back(m); });
    std::string error;
    ASSERT_TRUE(audio.OpenSamples(track.samples, track.rate, &error)) << error;
    // Frame 0 stays at time 0. Of the 449 advances that follow, 10 fall in the pause, so 439 count
    // and the clock ends at 439 / 30, about 14.6 s, past the 12 s track.
    for (int frame = 0; frame < 450; ++frame) {
        if (frame > 0) clock.Advance(0);
        // The switch comes after this frame's Advance, so frame 150 still moves the clock. Frames
        // 151 to 160 are the ones held, because playing resumes only after frame 160 has advanced.
        if (frame == 150) clock.SetPlaying(false);
        if (frame == 160) clock.SetPlaying(true);
        // The order matters: the clock moves first, the audio then follows it to the new time, and
        // the show builds its frame last, from the beat just heard.
        audio.Advance();
        const FrameInputs in = show.Frame(clock.time(), {});
        // By now 320 steps have counted, about 10.7 s, so the track is still playing and the tempo
        // must come from the music itself, not from holding it after the end.
        if (frame == 330) {
            ASSERT_TRUE(heard.beat.hasTempo);
            EXPECT_NEAR(heard.beat.bpm, 128.0, 1.0);
            EXPECT_EQ(show.lastSent(), BeatSent::kMusic);
            EXPECT_NEAR(in.beat->bpm, 128.0, 1.0);
        }
    }
    EXPECT_GT(clock.time(), spec.seconds);
    EXPECT_TRUE(heard.beat.hasTempo);
    EXPECT_NEAR(heard.beat.bpm, 128.0, 1.0);
    // Past the end, the view says once what the beat now holds.
    EXPECT_TRUE(heard.ended);
    ASSERT_FALSE(said.empty());
    // A match of rfind at position 0 means "starts with". The text stops at "12" because the tempo
    // is only known to within 1.0, so 127 and 128 both pass.
    EXPECT_EQ(said.back().rfind("the track ended; the beat holds 12", 0), 0u) << said.back();
    // The clock runs on for more than two seconds after the end, so a message repeated on each
    // frame would be counted many times here.
    EXPECT_EQ(std::count_if(said.begin(), said.end(),
                            [](const std::string& m) { return m.find("track ended") != std::string::npos; }),
              1);
}

// One script line and the action it should parse to. Where ok is false only line and ok are read,
// and the kQuit, empty text and 0 are fillers.
struct ScriptCase {
    const char* line;
    bool ok;
    ViewAction::Kind kind;
    const char* text;
    double number;
};

TEST(ParseScript, EachActionAndItsMistakes) {
    // On and off arrive as the numbers 1 and 0, and follow-link yields the same action as
    // follow-audio. Spaces inside a path are kept, while those around a line are dropped. A wait
    // takes whole numbers from 0 up, so 1.5 and -1 are refused.
    const ScriptCase cases[] = {
        {"set Hair Color=Copper", true, ViewAction::kSet, "Hair Color=Copper", 0},
        {"  tap  ", true, ViewAction::kTap, "", 0},
        {"bpm 128", true, ViewAction::kBpm, "", 128},
        {"speed 0.5", true, ViewAction::kSpeed, "", 0.5},
        {"pause", true, ViewAction::kPause, "", 0},
        {"step", true, ViewAction::kStep, "", 0},
        {"follow-audio on", true, ViewAction::kFollowAudio, "", 1},
        {"follow-audio off", true, ViewAction::kFollowAudio, "", 0},
        {"follow-link on", true, ViewAction::kFollowAudio, "", 1},
        {"screenshot out/a b.png", true, ViewAction::kScreenshot, "out/a b.png", 0},
        {"window-shot w.png", true, ViewAction::kWindowShot, "w.png", 0},
        {"preset save look.json", true, ViewAction::kPresetSave, "look.json", 0},
        {"preset load look.json", true, ViewAction::kPresetLoad, "look.json", 0},
        {"record start r.mp4", true, ViewAction::kRecordStart, "r.mp4", 0},
        {"record stop", true, ViewAction::kRecordStop, "", 0},
        {"input clip.mp4", true, ViewAction::kInput, "clip.mp4", 0},
        {"view caustics", true, ViewAction::kView, "caustics", 0},
        {"modulate Glow=bass:0.5:5:200", true, ViewAction::kModulate, "Glow=bass:0.5:5:200", 0},
        {"unmodulate all", true, ViewAction::kUnmodulate, "all", 0},
        {"wait 0", true, ViewAction::kWait, "", 0},
        {"wait 12", true, ViewAction::kWait, "", 12},
        {"quit", true, ViewAction::kQuit, "", 0},
        {"jump 3", false, ViewAction::kQuit, "", 0},
        {"set", false, ViewAction::kQuit, "", 0},
        {"tap 3", false, ViewAction::kQuit, "", 0},
        {"bpm fast", false, ViewAction::kQuit, "", 0},
        {"bpm -5", false, ViewAction::kQuit, "", 0},
        {"wait 1.5", false, ViewAction::kQuit, "", 0},
        {"wait -1", false, ViewAction::kQuit, "", 0},
        {"preset keep x.json", false, ViewAction::kQuit, "", 0},
        {"preset save", false, ViewAction::kQuit, "", 0},
        {"record stop now", false, ViewAction::kQuit, "", 0},
        {"follow-audio", false, ViewAction::kQuit, "", 0},
        {"follow-audio yes", false, ViewAction::kQuit, "", 0},
    };
    for (const ScriptCase& c : cases) {
        std::vector<ViewAction> actions;
        std::string error;
        const std::string text = std::string("# a comment\n\n") + c.line + "\n";
        EXPECT_EQ(ParseScript(text, actions, &error), c.ok) << c.line << ": " << error;
        if (!c.ok) {
            EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << c.line << ": " << error;
            continue;
        }
        // The run of this test has to stop on a wrong count, since the checks below index
        // actions[0].
        ASSERT_EQ(actions.size(), 1u) << c.line;
        EXPECT_EQ(actions[0].kind, c.kind) << c.line;
        EXPECT_EQ(actions[0].text, c.text) << c.line;
        EXPECT_EQ(actions[0].number, c.number) << c.line;
        EXPECT_EQ(actions[0].line, 3) << c.line;
    }
}

TEST(ScriptRunner, WaitLetsThatManyFramesRender) {
    std::vector<ViewAction> actions;
    std::string error;
    ASSERT_TRUE(ParseScript(
        "tap\nwait 3\nscreenshot a.png\nwait 0\nstep\nwait 1\nquit\nscreenshot never.png\n",
        actions, &error))
        << error;
    ScriptRunner runner(actions);
    std::vector<std::vector<ViewAction::Kind>> perFrame;
    for (int frame = 0; frame < 7; ++frame) {
        std::vector<ViewAction::Kind> kinds;
        // Due is asked once per frame and hands out actions up to the next wait. Frame 0 gives
        // tap, and wait 3 leaves frames 1 and 2 empty. Frame 3 gives screenshot and step together,
        // because wait 0 does not end the frame. After wait 1, frame 4 gives quit, and nothing
        // that follows quit is handed out.
        for (const ViewAction& a : runner.Due()) kinds.push_back(a.kind);
        perFrame.push_back(kinds);
    }
    using K = ViewAction::Kind;
    const std::vector<std::vector<K>> expected = {{K::kTap},  {}, {}, {K::kScreenshot, K::kStep},
                                                  {K::kQuit}, {}, {}};
    EXPECT_EQ(perFrame, expected);
}

// Builds one parameter description for the tests; the defaults describe a plain 0 to 1 control
// starting in the middle.
HostParam Param(FFUInt32 index, const char* name, FFUInt32 type, const char* group,
                float def = 0.5f, float lo = 0.0f, float hi = 1.0f,
                std::vector<std::string> options = {}) {
    HostParam p;
    p.index = index;
    p.name = name;
    p.type = type;
    p.group = group;
    p.defaultValue = def;
    p.min = lo;
    p.max = hi;
    p.options = std::move(options);
    // An option's value is an index into its list, so the top of its range is the last index and
    // hi is ignored: three options give 2. The list must not be empty, as size() - 1 is unsigned
    // and would wrap.
    if (type == FF_TYPE_OPTION) p.max = static_cast<float>(p.options.size() - 1);
    return p;
}

// Each index equals the position in the list, and the tests below address values by it, such as 9
// for Mix and 11 for Kick. New entries belong at the end.
std::vector<HostParam> SampleParams() {
    return {
        Param(0, "Style", FF_TYPE_OPTION, "Look", 1, 0, 0, {"A", "B", "C"}),
        Param(1, "Amount", FF_TYPE_STANDARD, "Look", 0.25f, -2.0f, 2.0f),
        Param(2, "Tint", FF_TYPE_RED, "Colour", 0.1f),
        Param(3, "Tint_green", FF_TYPE_GREEN, "Colour", 0.2f),
        Param(4, "Tint_blue", FF_TYPE_BLUE, "Colour", 0.3f),
        Param(5, "Lonely Red", FF_TYPE_RED, "Colour", 0.4f),
        Param(6, "On", FF_TYPE_BOOLEAN, "Look", 1.0f),
        Param(7, "Count", FF_TYPE_INTEGER, "", 3.0f, 0.0f, 10.0f),
        Param(8, "Name", FF_TYPE_TEXT, ""),
        Param(9, "Mix", FF_TYPE_STANDARD, "Output", 0.7f),
        Param(10, "Quality", FF_TYPE_OPTION, "Output", 2, 0, 0, {"Low", "Mid", "High", "Max"}),
        Param(11, "Kick", FF_TYPE_EVENT, "Output", 0.0f),
    };
}

TEST(LayoutPanel, GroupsInOrderAndColoursFolded) {
    const std::vector<PanelGroup> groups = LayoutPanel(SampleParams());
    std::vector<std::string> seen;
    for (const PanelGroup& g : groups) {
        // Each group is flattened to one string of index/kind pairs, so a single comparison covers
        // the group order, the row order and the control kinds.
        std::string line = g.name + ":";
        for (const PanelRow& r : g.rows)
            line += " " + std::to_string(r.index) + "/" + std::to_string(static_cast<int>(r.kind));
        seen.push_back(line);
    }
    auto k = [](ControlKind kind) { return std::to_string(static_cast<int>(kind)); };
    // Groups stand in order of first appearance, and On joins Look although Colour comes between.
    // The rows for 3 and 4 vanish into the colour at 2, while Lonely Red, with no green and blue
    // after it, stays a slider. An empty group name becomes Parameters, and a text parameter gets
    // the kind None.
    const std::vector<std::string> expected = {
        "Look: 0/" + k(ControlKind::Options) + " 1/" + k(ControlKind::Slider) + " 6/" +
            k(ControlKind::Toggle),
        "Colour: 2/" + k(ControlKind::Colour) + " 5/" + k(ControlKind::Slider),
        "Parameters: 7/" + k(ControlKind::Integer) + " 8/" + k(ControlKind::None),
        "Output: 9/" + k(ControlKind::Slider) + " 10/" + k(ControlKind::Options) + " 11/" +
            k(ControlKind::Event),
    };
    EXPECT_EQ(seen, expected);
}

// What a random look leaves alone comes from the descriptions, not from names
// the host knows.
TEST(Randomised, StaysInRangeAndKeepsWhatTheDescriptionsKeep) {
    const std::vector<HostParam> params = SampleParams();
    // The flag in fourth place decides: false on Mix and Quality means a random look must keep
    // them, and true on Amount lets it change.
    const ParamDescriptions descriptions({{"Mix", "How much.", {}, false, ""},
                                          {"Quality", "How fine.", {}, false, ""},
                                          {"Amount", "How far.", {}, true, ""}});
    std::vector<float> current = DefaultValues(params);
    // Both kept values are moved off their defaults of 0.7 and 2, so that keeping the current
    // value can be told from falling back to the default.
    current[9] = 0.33f;
    current[10] = 3.0f;
    bool anyChanged = false;
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        const std::vector<float> v = Randomised(params, current, seed, descriptions);
        ASSERT_EQ(v.size(), params.size());
        EXPECT_EQ(v[9], 0.33f);
        EXPECT_EQ(v[10], 3.0f);
        EXPECT_EQ(v[11], current[11]);  // an event is never fired by a random look
        for (std::size_t i = 0; i < params.size(); ++i) {
            EXPECT_GE(v[i], params[i].min) << params[i].name;
            EXPECT_LE(v[i], params[i].max) << params[i].name;
        }
        // Style is an option and Count an integer, so a random value for either must still be a
        // whole number.
        EXPECT_EQ(v[0], std::round(v[0]));
        EXPECT_EQ(v[7], std::round(v[7]));
        // One seed may happen to leave Amount where it was, so a change under at least one of the
        // 50 seeds is enough.
        anyChanged = anyChanged || v[1] != current[1];
    }
    EXPECT_TRUE(anyChanged);
    // Without descriptions every value is a look's.
    bool mixChanged = false;
    // The same Mix that was held above must now move for some seed: a parameter with no
    // description is free to change.
    for (std::uint32_t seed = 1; seed <= 20; ++seed)
        mixChanged = mixChanged || Randomised(params, current, seed, {})[9] != current[9];
    EXPECT_TRUE(mixChanged);
}

// Every key does what the table says, no key is bound twice, and every key's
// name is shown beside the control that does the same or in the panel's list.
TEST(KeyMap, EveryKeyReachesItsActionAndIsShownWithIt) {
    std::set<int> seen;
    for (const KeyBinding& k : KeyBindings()) {
        SCOPED_TRACE(k.label);
        // The set's insert reports false for a key that is already in it, which exposes a second
        // binding of the same key.
        EXPECT_TRUE(seen.insert(k.key).second) << "bound twice";
        ViewAction action;
        ASSERT_TRUE(KeyAction(k.key, action));
        EXPECT_EQ(action.kind, k.action);
        EXPECT_EQ(action.line, 0);
        const std::string shown = WithKeys("Do it", k.action);
        EXPECT_NE(shown.find(k.label), std::string::npos) << shown;
        EXPECT_FALSE(std::string(k.what).empty());
    }
    ViewAction action;
    EXPECT_FALSE(KeyAction('Z', action));
    // No key is bound to the reset, so the label comes back without a bracket.
    EXPECT_EQ(WithKeys("Reset all", ViewAction::kReset), "Reset all");
    // Two keys for one action are both named.
    const std::string step = WithKeys("Step", ViewAction::kStep);
    EXPECT_EQ(step, "Step (. or Right)");
}

// Gives each test an empty folder of its own under the system's temporary directory; the test's
// name in the path keeps the tests from sharing files.
class PresetFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("fxhost-view-presets-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that was cut short before TearDown may have left; a folder that does
        // not exist is no error here.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Runs after a failed ASSERT in the test body too, so the folder does not outlive a failing
    // test.
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// What the view saves, render's reader gives back exactly, the preset's
// modulations included as they were written.
TEST_F(PresetFiles, WhatIsSavedLoadsBackExactly) {
    const std::vector<HostParam> params = SampleParams();
    std::vector<float> saved = DefaultValues(params);
    saved[0] = 2.0f;
    saved[1] = -1.2345678f;  // not a short decimal: must survive as the same float
    saved[2] = 1.0f / 3.0f;
    saved[6] = 0.0f;
    saved[7] = 9.0f;
    // The second entry names source before control on purpose. An ordered_json keeps keys as
    // written, so the dump comparison below would catch a save or a read that reorders them.
    const nlohmann::ordered_json modulate = nlohmann::ordered_json::parse(
        R"([{"control": "Amount", "source": "bass", "amount": 0.5, "attack_ms": 10, "release_ms": 200},
            {"source": "kick", "control": "Mix", "amount": -0.25}])");
    const std::string path = (dir_ / "look.json").string();
    std::string error;
    ASSERT_TRUE(SavePreset(path, params, saved, modulate, &error)) << error;

    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // An option is stored by its name, so Style's value 2 appears as "C", and a toggle is stored
    // as true or false. The text parameter is left out of the file.
    EXPECT_NE(text.find("\"Style\": \"C\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"On\": false"), std::string::npos) << text;
    EXPECT_EQ(text.find("\"Name\""), std::string::npos) << text;

    Look look;
    ASSERT_TRUE(ReadPreset(path, {}, params, look, &error)) << error;
    EXPECT_TRUE(look.warnings.empty());
    // Every float must match exactly, not nearly. Name is not in the file, yet it matches because
    // saved still holds its default, which LookValues fills in.
    EXPECT_EQ(LookValues(params, look), saved);
    EXPECT_EQ(look.modulate.dump(), modulate.dump());  // the same entries, keys in their order
    EXPECT_EQ(look.modulate.size(), look.modulateLines.size());

    // A look without modulations saves none.
    ASSERT_TRUE(SavePreset(path, params, saved, nlohmann::ordered_json::array(), &error)) << error;
    // The second save went to the same path, so this also shows that nothing of the first save's
    // modulations remains in the file.
    std::ifstream again(path);
    const std::string plain((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(plain.find(kModulateKey), std::string::npos) << plain;
}

TEST_F(PresetFiles, FoundInBothFoldersOnce) {
    fs::create_directories(dir_ / "project" / "presets");
    fs::create_directories(dir_ / "bin" / "presets");
    // The stream is a temporary, so the file is closed by the end of the statement. Writing b
    // before a shows that the listing is sorted by name and does not follow the order of creation.
    std::ofstream(dir_ / "project" / "presets" / "b.json") << "{}";
    std::ofstream(dir_ / "project" / "presets" / "a.json") << "{}";
    std::ofstream(dir_ / "project" / "presets" / "notes.txt") << "x";
    std::ofstream(dir_ / "bin" / "presets" / "c.json") << "{}";
    const fs::path project = dir_ / "project" / "presets";
    std::vector<std::string> names;
    // The last entry is the project folder spelled another way and must not list its files twice.
    // The bin folder is given first, so c.json comes ahead of a.json.
    for (const std::string& p : FindPresets({dir_ / "bin" / "presets", project, project / "."}))
        names.push_back(fs::path(p).filename().string());
    // Folder by folder, each once, only JSON files.
    EXPECT_EQ(names, (std::vector<std::string>{"c.json", "a.json", "b.json"}));
    // A folder that does not exist yields an empty list and no exception.
    EXPECT_TRUE(FindPresets({dir_ / "missing"}).empty());
}

}  // namespace
