// fxhost view end to end: the real executable in a real window on a virtual
// X server the test starts and stops itself, driven by scripts and real key
// presses, its pictures compared with headless renders.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/core/image.h"
#include "host/media/performer.h"
#include "host/media/png_io.h"
#include "support/generated_audio.h"
#include "support/green_screen.h"
#include "support/run_program.h"
#include "support/virtual_display.h"

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

// Frames of the view and of render come from the same driver, settings and
// frame times; a channel may still round differently by this much where the
// view draws the output over its backdrop with its own shader.
constexpr int kChannelTolerance = 2;
// The backdrop the view draws behind the output (and render's default background).
constexpr int kBackdrop[3] = {24, 24, 28};
constexpr const char* kPicture = "160x90";
constexpr int kPictureW = 160, kPictureH = 90;
// 400 columns of panel beside a picture area exactly as wide as the picture.
constexpr const char* kWindow = "560x400";
constexpr int kWindowW = 560, kWindowH = 400;

using testrun::Outcome;
using testrun::RunProgram;
std::string ReadText(const fs::path& path) { return testrun::ReadBytes(path); }

class FxhostView : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(VIEW_TEST_OUTPUT) /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }

    fs::path Path(const std::string& name) const { return dir_ / name; }

    // The display every view of the test opens its window on.
    const std::string& Display() {
        if (display_.name().empty()) {
            std::string error;
            EXPECT_TRUE(display_.Start(1280, 1024, &error)) << error;
        }
        return display_.name();
    }

    fs::path Script(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name)) << text;
        return Path(name);
    }

    // fxhost view on the test's virtual display.
    Outcome View(const Args& args) {
        Args argv = {FXHOST_PATH, "view"};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, dir_, Display());
    }

    Outcome Render(const Args& args) const {
        Args argv = {FXHOST_PATH, "render", "-q"};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, dir_);
    }

    static Image Load(const fs::path& path) {
        Image image;
        std::string error;
        EXPECT_TRUE(ReadPng(path.string(), image, &error)) << error;
        return image;
    }

    fs::path dir_;
    VirtualDisplay display_;
};

// The largest difference of any channel, and the mean over all channels.
struct Difference {
    int largest = 0;
    double mean = 0.0;
};

Difference Compare(const Image& a, const Image& b) {
    Difference d;
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return {255, 255.0};
    double sum = 0.0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        const int diff = std::abs(a.rgba[i] - b.rgba[i]);
        d.largest = std::max(d.largest, diff);
        sum += diff;
    }
    d.mean = sum / static_cast<double>(a.rgba.size());
    return d;
}

// A straight-alpha picture over the backdrop, opaque, as the view shows it.
Image OverBackdrop(const Image& straight) {
    Image out = straight;
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        const int a = straight.rgba[i + 3];
        for (int c = 0; c < 3; ++c)
            out.rgba[i + c] = static_cast<std::uint8_t>(
                std::lround((straight.rgba[i + c] * a + kBackdrop[c] * (255 - a)) / 255.0));
        out.rgba[i + 3] = 255;
    }
    return out;
}

Image Crop(const Image& image, int x, int y, int w, int h) {
    Image out;
    out.Resize(w, h);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            std::copy_n(image.Pixel(x + col, y + row), 4, out.Pixel(col, row));
    return out;
}

std::size_t DistinctColours(const Image& image) {
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
        colours.insert(static_cast<std::uint32_t>(image.rgba[i]) << 16 |
                       static_cast<std::uint32_t>(image.rgba[i + 1]) << 8 | image.rgba[i + 2]);
    return colours.size();
}

const Args kFixedFrames = {"--fps", "30", "--bpm", "120"};

Args With(Args a, const Args& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(FxhostView, ScreenshotMatchesRenderAndThePanelIsDrawn) {
    const fs::path script = Script("shots.txt",
                                   "wait 4\n"
                                   "screenshot " +
                                       Path("view.png").string() +
                                       "\n"
                                       "window-shot " +
                                       Path("window.png").string() +
                                       "\n"
                                       "quit\n");
    const Outcome view = View(
        With({"--size", kPicture, "--window", kWindow, "--script", script.string()}, kFixedFrames));
    ASSERT_EQ(view.exitCode, 0) << view.err;
    EXPECT_NE(view.err.find("wrote " + Path("view.png").string()), std::string::npos) << view.err;
    // Frame 4 of the view is the last of a five-frame render.
    const Outcome render =
        Render(With({"--size", kPicture, "--frames", "5", "--output", Path("render.png").string()},
                    kFixedFrames));
    ASSERT_EQ(render.exitCode, 0) << render.err;

    const Image shot = Load(Path("view.png"));
    const Image rendered = Load(Path("render.png"));
    const Difference own = Compare(shot, rendered);
    EXPECT_LE(own.largest, kChannelTolerance) << "mean " << own.mean;

    const Image window = Load(Path("window.png"));
    ASSERT_EQ(window.width, kWindowW);
    ASSERT_EQ(window.height, kWindowH);
    // The picture area is as wide as the picture: shown pixel for pixel, centred.
    const int top = (kWindowH - kPictureH) / 2;
    const Difference shown =
        Compare(Crop(window, 0, top, kPictureW, kPictureH), OverBackdrop(rendered));
    EXPECT_LE(shown.largest, kChannelTolerance + 1) << "mean " << shown.mean;

    const Image panel = Crop(window, kPictureW, 0, kWindowW - kPictureW, kWindowH);
    EXPECT_GT(DistinctColours(panel), 16u) << "the panel looks empty";
    // Outside the picture and its overlay, only the backdrop.
    const std::uint8_t* corner = window.Pixel(2, kWindowH - 3);
    EXPECT_EQ(corner[0], kBackdrop[0]);
    EXPECT_EQ(corner[1], kBackdrop[1]);
    EXPECT_EQ(corner[2], kBackdrop[2]);
}

// A camera in front of a green cloth, stood in for by a still: the view keys
// it on the GPU exactly as render does.
TEST_F(FxhostView, KeyedInputMatchesRender) {
    const Image green = InFrontOfCloth(MakePerformer(kPictureW, kPictureH, 0.0), kStudioGreen);
    std::string error;
    ASSERT_TRUE(WritePng(Path("green.png").string(), green, true, &error)) << error;
    const Args keyed = {"--input", Path("green.png").string(), "--key", "green", "--key-similarity",
                        "380", "--size", kPicture};
    const fs::path script =
        Script("shot.txt", "wait 2\nscreenshot " + Path("view.png").string() + "\nquit\n");
    const Outcome view = View(With(With({"--window", kWindow, "--script", script.string()}, keyed),
                                   kFixedFrames));
    ASSERT_EQ(view.exitCode, 0) << view.err;
    const Outcome render = Render(
        With(With({"--frames", "3", "--output", Path("render.png").string()}, keyed), kFixedFrames));
    ASSERT_EQ(render.exitCode, 0) << render.err;
    const Image shot = Load(Path("view.png"));
    EXPECT_LE(Compare(shot, Load(Path("render.png"))).largest, kChannelTolerance);
    // The cloth is gone: the corners show through.
    EXPECT_EQ(shot.Pixel(0, 0)[3], 0);
    EXPECT_EQ(shot.Pixel(kPictureW - 1, 0)[3], 0);
}

// --key auto and the key's warnings are the same in the view as in render:
// the same pick from the same first frame, the same words after it.
TEST_F(FxhostView, AutoKeyAndKeyWarningsMatchRender) {
    const Image green = InFrontOfCloth(MakePerformer(kPictureW, kPictureH, 0.0), kStudioGreen);
    std::string error;
    ASSERT_TRUE(WritePng(Path("green.png").string(), green, true, &error)) << error;
    const struct {
        const char* key;
        const char* says;
    } cases[] = {
        {"auto", "--key auto picked #"},
        {"#ff00ff", "warning: the key took out 0.0 % of the first frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const Args keyed = {"--input", Path("green.png").string(), "--key", c.key, "--size", kPicture};
        const fs::path script =
            Script("shot.txt", "wait 2\nscreenshot " + Path("view.png").string() + "\nquit\n");
        const Outcome view = View(With(With({"--window", kWindow, "--script", script.string()}, keyed),
                                       kFixedFrames));
        ASSERT_EQ(view.exitCode, 0) << view.err;
        // Render's words, without -q: the pick is said only when not quiet.
        const Outcome render = RunProgram(
            With(With({FXHOST_PATH, "render", "--frames", "3", "--output", Path("render.png").string()},
                      keyed),
                 kFixedFrames),
            dir_);
        ASSERT_EQ(render.exitCode, 0) << render.err;
        const std::size_t said = render.err.find(c.says);
        ASSERT_NE(said, std::string::npos) << render.err;
        const std::string line = render.err.substr(said, render.err.find('\n', said) - said);
        EXPECT_NE(view.err.find(line), std::string::npos) << line << "\n" << view.err;
        EXPECT_LE(Compare(Load(Path("view.png")), Load(Path("render.png"))).largest,
                  kChannelTolerance);
    }
}

TEST_F(FxhostView, AChangedParameterShowsNextFrameAndItsPresetReproducesIt) {
    const std::string change = "set Hair Color=Jet Black\nset Caustics=1\nset Strands=0.6\n";
    auto script = [&](const std::string& name, const std::string& tag, bool changed) {
        return Script(name,
                      "wait 2\n"
                      "screenshot " +
                          Path(tag + "-before.png").string() + "\n" +
                          (changed ? change : std::string()) +
                          "wait 1\n"
                          "screenshot " +
                          Path(tag + "-after.png").string() +
                          "\n"
                          "preset save " +
                          Path(tag + ".json").string() +
                          "\n"
                          "quit\n");
    };
    const Args base = With({"--size", kPicture, "--window", kWindow}, kFixedFrames);
    const Outcome changed =
        View(With(base, {"--script", script("changed.txt", "changed", true).string()}));
    ASSERT_EQ(changed.exitCode, 0) << changed.err;
    const Outcome control =
        View(With(base, {"--script", script("control.txt", "control", false).string()}));
    ASSERT_EQ(control.exitCode, 0) << control.err;

    // Up to the change the two runs are the same; the frame after it is not.
    EXPECT_LE(Compare(Load(Path("changed-before.png")), Load(Path("control-before.png"))).largest,
              0);
    const Difference after =
        Compare(Load(Path("changed-after.png")), Load(Path("control-after.png")));
    EXPECT_GT(after.mean, 4.0) << "largest " << after.largest;

    const std::string preset = ReadText(Path("changed.json"));
    EXPECT_NE(preset.find("\"Hair Color\": \"Jet Black\""), std::string::npos) << preset;
    EXPECT_NE(preset.find("\"Caustics\": 1"), std::string::npos) << preset;

    // The saved look, loaded into a fresh view, gives what render gives it.
    const Outcome reloaded = View(With(
        base,
        {"--preset", Path("changed.json").string(), "--script",
         Script("reload.txt", "wait 3\nscreenshot " + Path("reloaded.png").string() + "\nquit\n")
             .string()}));
    ASSERT_EQ(reloaded.exitCode, 0) << reloaded.err;
    const Outcome render =
        Render(With({"--size", kPicture, "--frames", "4", "--preset", Path("changed.json").string(),
                     "--output", Path("render.png").string()},
                    kFixedFrames));
    ASSERT_EQ(render.exitCode, 0) << render.err;
    EXPECT_LE(Compare(Load(Path("reloaded.png")), Load(Path("render.png"))).largest,
              kChannelTolerance);
    const Outcome plain =
        Render(With({"--size", kPicture, "--frames", "4", "--output", Path("plain.png").string()},
                    kFixedFrames));
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_GT(Compare(Load(Path("reloaded.png")), Load(Path("plain.png"))).mean, 4.0);

    // Loaded by the script mid-run, the preset does what the settings did.
    auto midRun = [&](const std::string& tag, const std::string& apply) {
        return View(With(
            base, {"--script", Script(tag + ".txt", "wait 1\n" + apply + "wait 2\nscreenshot " +
                                                        Path(tag + ".png").string() + "\nquit\n")
                                   .string()}));
    };
    const Outcome set = midRun("set", change);
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const Outcome load = midRun("load", "preset load " + Path("changed.json").string() + "\n");
    ASSERT_EQ(load.exitCode, 0) << load.err;
    EXPECT_LE(Compare(Load(Path("load.png")), Load(Path("set.png"))).largest, 0);
}

// --preset takes a name, as render's does; the modulations a preset holds,
// which the view plays, are saved with the look as they were. A bad preset
// stops the view before a window opens (a usage mistake), saying where it is wrong.
TEST_F(FxhostView, PresetsReadAsRenderReadsThemAndKeepTheirModulations) {
    const Args base = With({"--size", kPicture, "--window", kWindow}, kFixedFrames);
    const Outcome named = View(With(
        base, {"--preset", "wet-fall", "--script",
               Script("named.txt", "wait 3\nscreenshot " + Path("named.png").string() + "\nquit\n")
                   .string()}));
    ASSERT_EQ(named.exitCode, 0) << named.err;
    const Outcome render = Render(With({"--size", kPicture, "--frames", "4", "--preset", "wet-fall",
                                        "--output", Path("render.png").string()},
                                       kFixedFrames));
    ASSERT_EQ(render.exitCode, 0) << render.err;
    EXPECT_LE(Compare(Load(Path("named.png")), Load(Path("render.png"))).largest, kChannelTolerance);

    const char* modulate =
        R"([{"control": "Glow", "source": "bass", "amount": 0.5, "attack_ms": 10, "release_ms": 200}])";
    std::ofstream(Path("modulated.json")) << "{\"Glow\": 0.25,\n \"modulate\": " << modulate << "}\n";
    const Outcome saved = View(With(
        base, {"--preset", Path("modulated.json").string(), "--script",
               Script("save.txt", "wait 1\nset Strands=0.3\npreset save " + Path("saved.json").string() +
                                      "\nquit\n")
                   .string()}));
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const nlohmann::ordered_json look = nlohmann::ordered_json::parse(ReadText(Path("saved.json")));
    EXPECT_EQ(look.at("modulate"), nlohmann::ordered_json::parse(modulate));
    EXPECT_EQ(look.at("Glow").get<float>(), 0.25f);
    EXPECT_EQ(look.at("Strands").get<float>(), 0.3f);

    std::ofstream(Path("bad.json")) << "{\n  \"Glow\": 0.5,\n  \"Glo\": 1\n}\n";
    const struct {
        const char* preset;
        std::string says;
    } bad[] = {
        {"bad.json", Path("bad.json").string() + ":3: unknown parameter \"Glo\" (did you mean \"Glow\""},
        {"no-such-look", "no preset named \"no-such-look\"; presets:"},
    };
    for (const auto& b : bad) {
        const std::string preset = b.preset[0] == 'b' ? Path(b.preset).string() : b.preset;
        const Outcome run = View(With(base, {"--preset", preset}));
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(b.says), std::string::npos) << run.err;
    }
}

TEST_F(FxhostView, DebugViewsShowTheProfilingBuildsTextures) {
    if (std::string(SILKRUN_PROFILE_PLUGIN).empty())
        GTEST_SKIP() << "no profiling build configured";
    const char* views[] = {"output", "strands",        "comb strips",
                           "flow",   "light gradient", "caustics"};
    // Every pass at work: a style whose strands fall from the first frame, the
    // picture combed, caustics on.
    std::string text =
        "set Style=Wet Fall\nset Strands=0.6\nset Comb Picture=1\nset Caustics=1\nwait 3\n";
    for (const char* v : views)
        text += std::string("view ") + v + "\nwait 1\nwindow-shot " +
                Path(std::string(v) + ".png").string() + "\n";
    text += "view no such view\n";
    const Outcome run = View({SILKRUN_PROFILE_PLUGIN, "--size", kPicture, "--window", kWindow,
                              "--fps", "30", "--script", Script("views.txt", text).string()});
    // The last line names a view that does not exist: the script stops there, failing.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("no debug view \"no such view\""), std::string::npos) << run.err;
    const int top = (kWindowH - kPictureH) / 2;
    const Image output = Crop(Load(Path("output.png")), 0, top, kPictureW, kPictureH);
    for (const char* v : views) {
        if (std::string(v) == "output") continue;
        const Image shown = Crop(Load(Path(std::string(v) + ".png")), 0, top, kPictureW, kPictureH);
        EXPECT_GT(Compare(shown, output).mean, 2.0) << v << " looks like the output";
        EXPECT_GT(DistinctColours(shown), 8u) << v << " is flat";
    }
}

TEST_F(FxhostView, TheReleaseBuildOffersNoDebugView) {
    const Outcome run = View({"--size", kPicture, "--window", kWindow, "--script",
                              Script("view.txt", "view flow\n").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("profiling build"), std::string::npos) << run.err;
}

struct FailureCase {
    const char* name;
    bool display;  // run on a virtual display
    Args args;
    int exitCode;  // as `fxhost --help` gives them: 1 the run failed, 2 a usage mistake
    std::vector<std::string> says;
};

TEST_F(FxhostView, FailuresSayWhyAndExitNonZero) {
    const std::string notText = Script("not-a-library.so", "plain text").string();
    const std::string badScript = Script("bad.txt", "wait 1\njump\n").string();
    const std::string notes = Script("notes.txt", "a shot list, not a video\n").string();
    const FailureCase cases[] = {
        {"no display",
         false,
         {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", FXHOST_PATH, "view"},
         1,
         {"DISPLAY", "Xvfb"}},
        {"not a library", true, {notText}, 2, {notText}},
        {"no plugMain", true, {NOT_AN_EFFECT_PATH}, 2, {"not an FFGL plug-in"}},
        {"unreadable input",
         true,
         {"--input", "/nonexistent/clip.mp4"},
         2,
         {"cannot read input /nonexistent/clip.mp4"}},
        {"missing picture",
         true,
         {"--input", "/nonexistent/still.png"},
         2,
         {"/nonexistent/still.png"}},
        // Render's words for a file that holds no picture, not the built-in
        // performer in its place.
        {"text as input", true, {"--input", notes}, 2, {"ffprobe found no video stream in " + notes}},
        // Refused before any window: even without a display, the input is what is said.
        {"text as input, no display",
         false,
         {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", FXHOST_PATH, "view", "--input", notes},
         2,
         {"ffprobe found no video stream in " + notes}},
        {"no such camera", true, {"--input", "/dev/video97"}, 2, {"no camera at /dev/video97"}},
        // A sound file asked for and not readable stops the view (a typo in
        // a script), as it stops render.
        {"unreadable audio",
         true,
         {"--audio", "/nonexistent/track.wav"},
         2,
         {"cannot read audio file /nonexistent/track.wav"}},
        // One music at a time: a Link session or a sound, never both.
        {"Link and audio at once",
         false,
         {FXHOST_PATH, "view", "--link", "--audio", "/nonexistent/track.wav"},
         2,
         {"--audio excludes --link"}},
        {"bad script",
         false,
         {FXHOST_PATH, "view", "--script", badScript},
         2,
         {"line 2", "unknown action \"jump\""}},
        {"bad setting",
         false,
         {FXHOST_PATH, "view", "--set", "Shyne=1"},
         2,
         {"did you mean \"Shine\""}},
        {"bad size", false, {FXHOST_PATH, "view", "--size", "0x90"}, 2, {"--size"}},
        {"window too small", false, {FXHOST_PATH, "view", "--window", "300x200"}, 2, {"--window"}},
        {"unknown key colour",
         false,
         {FXHOST_PATH, "view", "--key", "purple"},
         2,
         {"--key takes green, blue, auto or a colour as #rrggbb"}},
        {"no tempo", false, {FXHOST_PATH, "view", "--bpm", "0"}, 2, {"must be a tempo from 20 to 400 BPM"}},
    };
    for (const FailureCase& c : cases) {
        const Outcome run =
            c.display ? View(With(c.args, {"--frames", "3"})) : RunProgram(c.args, dir_);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.err;
        for (const std::string& s : c.says)
            EXPECT_NE(run.err.find(s), std::string::npos) << c.name << ": " << run.err;
    }
}

// Real key presses, as a user makes them (xdotool through the X server): S
// writes a screenshot into the working folder, Escape quits cleanly.
TEST_F(FxhostView, RealKeysTakeAScreenshotAndQuit) {
    const fs::path driver = Script("keys.sh", R"(#!/bin/sh
cd "$1" || exit 90
"$2" view --size 160x90 --window 560x400 --frames 3000 &
view=$!
for i in $(seq 100); do
  window=$(xdotool search --name "fxhost view" 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { kill $view; exit 91; }
# Without a window manager, keys go to the window under the pointer.
xdotool mousemove --window "$window" 20 20
sleep 0.3
xdotool key s
for i in $(seq 100); do
  ls view-shot-*.png >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool key Escape
wait $view
)");
    const Outcome run =
        RunProgram({"sh", driver.string(), dir_.string(), FXHOST_PATH}, dir_, Display());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<fs::path> shots;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_))
        if (e.path().filename().string().rfind("view-shot-", 0) == 0) shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u) << run.err;
    EXPECT_NE(run.err.find("wrote " + shots[0].string()), std::string::npos) << run.err;
    const Image shot = Load(shots[0]);
    EXPECT_EQ(shot.width, kPictureW);
    EXPECT_EQ(shot.height, kPictureH);
}

// The picture in the README: the view as a user sees it, at a readable size,
// with the profiling build's pass times when there is one.
TEST_F(FxhostView, ReadmeScreenshot) {
    const fs::path shot = fs::path(VIEW_TEST_OUTPUT) / "view-window.png";
    Args args = {
        "--size",
        "640x360",
        "--window",
        "1040x600",
        "--fps",
        "30",
        "--script",
        Script("readme.txt", "wait 10\nwindow-shot " + shot.string() + "\nquit\n").string()};
    if (!std::string(SILKRUN_PROFILE_PLUGIN).empty())
        args.insert(args.begin(), SILKRUN_PROFILE_PLUGIN);
    const Outcome run = View(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Image window = Load(shot);
    EXPECT_EQ(window.width, 1040);
    EXPECT_GT(DistinctColours(window), 256u);
}

// A clip shorter than the run plays on in a loop, and a recording of it is a
// video ffmpeg can read back.
TEST_F(FxhostView, AVideoLoopsAndARecordingIsWritten) {
    const fs::path clip = Path("clip.mp4");
    const Outcome made = RunProgram(
        {"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
         "testsrc=size=64x48:rate=30:duration=0.2", "-pix_fmt", "yuv420p", clip.string()},
        dir_);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const fs::path video = Path("recording.mp4");
    const Outcome run = View({"--input", clip.string(), "--size", kPicture, "--window", kWindow,
                              "--fps", "30", "--script",
                              Script("record.txt", "record start " + video.string() +
                                                       "\nwait 14\nrecord stop\nscreenshot " +
                                                       Path("last.png").string() + "\nquit\n")
                                  .string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("wrote " + video.string()), std::string::npos) << run.err;
    // The clip's test pattern is opaque: the effect's output is opaque too.
    const Image last = Load(Path("last.png"));
    ASSERT_FALSE(last.rgba.empty());
    EXPECT_EQ(last.Pixel(kPictureW / 2, kPictureH / 2)[3], 255);
    const Outcome probe = RunProgram(
        {"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=nb_read_frames,width,height", "-of", "default=noprint_wrappers=1", video.string()},
        dir_);
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    // Recording ran from the frame after "record start" to the one "record stop" followed.
    EXPECT_NE(probe.out.find("width=160"), std::string::npos) << probe.out;
    EXPECT_NE(probe.out.find("nb_read_frames=14"), std::string::npos) << probe.out;
}


// The tempos "audio tempo N BPM" lines on standard error told, in order.
std::vector<double> ToldTempos(const std::string& err) {
    std::vector<double> tempos;
    const std::string mark = "audio tempo ";
    for (std::size_t at = err.find(mark); at != std::string::npos; at = err.find(mark, at + 1))
        tempos.push_back(std::atof(err.c_str() + at + mark.size()));
    return tempos;
}

// --audio FILE: the beat sent to the effect follows a click track played in
// step with the view's clock; a typed tempo takes over and follow-audio gives
// the beat back. A file that cannot be read is told, and the view runs on at
// the fixed tempo.
TEST_F(FxhostView, FollowsTheBeatOfAnAudioFile) {
    TrackSpec spec;
    spec.bpm = 128.0;
    spec.seconds = 12.0;
    spec.intro = 1.0;
    spec.noise = 0.03;
    ASSERT_TRUE(WriteWav(Path("clicks.wav").string(), GenerateTrack(spec)));
    const Outcome run = View(
        {"--size", kPicture, "--window", kWindow, "--fps", "30", "--audio", Path("clicks.wav").string(),
         "--script",
         Script("follow.txt", "wait 240\nbpm 100\nwait 10\nfollow-audio on\nwait 30\nquit\n")
             .string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::size_t byHand = run.err.find("tempo by hand");
    ASSERT_NE(byHand, std::string::npos) << run.err;
    const std::vector<double> before = ToldTempos(run.err.substr(0, byHand));
    const std::vector<double> after = ToldTempos(run.err.substr(byHand));
    ASSERT_FALSE(before.empty()) << run.err;
    ASSERT_FALSE(after.empty()) << "following again told no tempo: " << run.err;
    EXPECT_NEAR(before.back(), 128.0, 1.0) << run.err;
    EXPECT_NEAR(after.back(), 128.0, 1.0) << run.err;
    // With the kick at its default of 0 the beat cannot show: said once.
    EXPECT_NE(run.err.find("\"Beat Kick\" is 0, so the beat will not show"), std::string::npos) << run.err;
}

}  // namespace
