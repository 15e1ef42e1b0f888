// fxhost: a headless reference host for FFGL 2.x effects.
#include <CLI/CLI.hpp>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>

#include "host/commands/bench_command.h"
#include "host/commands/bench_hitch.h"
#include "host/commands/info_command.h"
#include "host/commands/render_command.h"
#include "host/core/modulation_sources.h"
#include "host/core/chroma_key.h"
#include "host/core/command_failure.h"
#include "host/core/plugin_library.h"
#include "host/core/tempo_range.h"
#include "host/platform/platform.h"
#include "host/validate/validator.h"
#include "silkrun_version.h"
#if defined(FXHOST_HAS_VIEW)
#include "host/view/view_command.h"
#endif

namespace {

// The project's own plug-in: beside the executable, as a release unpacks it,
// else (in a build tree) by its build path; a bare name leaves the search to
// the system, which on Windows starts beside fxhost.exe.
std::string DefaultLibrary() {
    // Tries three places in order: the executable's folder, the build tree's path when there is
    // one, then the bare file name.
    const std::filesystem::path folder = platform::ExecutableFolder();
    const std::filesystem::path beside = folder / platform::PluginFileName();
    std::error_code failure;
    // An empty folder would make the joined path relative, so the working directory would be
    // searched instead; hence the test. The error_code overload makes a failed query count as not
    // found instead of throwing.
    if (!folder.empty() && std::filesystem::is_regular_file(beside, failure))
        return beside.string();
    if (const char* built = platform::BuildTreePluginPath()) return built;
    return platform::PluginFileName();
}

// "WxH" with nothing after it: a trailing character makes the size a typo, not a size.
bool ParseSize(const std::string& text, int& width, int& height) {
    char extra = 0;
    // The third conversion exists only to fail: "1280x720" fills two items and passes, "1280x720p"
    // fills three, and "1280" fills one. Zero and negative numbers parse too, so a caller that
    // needs a positive size tests for it afterwards. The outputs may be written even when the
    // result is false.
    return std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &extra) == 2;
}

// A tempo given by hand: what the fixed tempo takes (kTempoRange).
const std::string kTempoRangeText = kTempoRange.Text();
// CLI11 takes an empty string from a validator as acceptance and any other string as the error
// message. The range text is copied when this object is built, so kTempoRangeText has to be
// defined above it in this file.
const CLI::Validator kTempo(
    [](std::string& text) {
        double bpm = 0.0;
        char extra = 0;
        // Exactly one item must be read: "120" gives 1, "120bpm" gives 2 because the letter fills
        // extra, and "fast" gives 0. The range is tested only once the number is known to be read.
        if (std::sscanf(text.c_str(), "%lf%c", &bpm, &extra) == 1 && kTempoRange.Holds(bpm))
            return std::string();
        return "must be a tempo from " + kTempoRangeText + ", not " + text;
    },
    kTempoRangeText);

// A length given by hand; 0 and below would silently fall back to a default.
const CLI::Validator kLength(
    [](std::string& text) {
        double seconds = 0.0;
        char extra = 0;
        // The %lf conversion also accepts "inf" and "nan". A nan fails the comparison with zero
        // and isfinite turns infinity away, while "2.5s" is refused because its trailing letter
        // makes the count 2.
        if (std::sscanf(text.c_str(), "%lf%c", &seconds, &extra) == 1 && seconds > 0.0 &&
            std::isfinite(seconds))
            return std::string();
        return "must be a length above 0 seconds, not " + text;
    },
    "SECONDS > 0");

// The keying options of render and view, in OBS's Chroma Key terms.
void AddKeyOptions(CLI::App& command, std::string& key, ChromaKey& knobs, bool& similarityGiven) {
    // CLI11 keeps references to these arguments and writes through them during the parse, so they
    // must outlive it; both callers pass members of option structs that live in main.
    command.add_option("--key", key,
                       "green, blue, #rrggbb or auto: take that backdrop out of the input (a "
                       "chroma key, on the GPU) before the effect, which grows its strands from "
                       "alpha; auto reads the colour and a similarity from the first frame's border");
    // The each callback runs only when a value is given on the command line. That lets later code
    // tell a typed similarity that happens to equal the default from one that was left alone,
    // which the number by itself can't show.
    command.add_option("--key-similarity", knobs.similarity,
                       "how far from the key colour still goes (as OBS's Chroma Key); a colour "
                       "picked from the cloth wants less, about 150 to 250")
        ->check(CLI::Range(kKeyKnobMin, kKeyKnobMax))
        ->each([&similarityGiven](const std::string&) { similarityGiven = true; })
        ->capture_default_str();
    command.add_option("--key-smoothness", knobs.smoothness,
                       "how wide the soft edge beyond that (as OBS's Chroma Key)")
        ->check(CLI::Range(kKeyKnobMin, kKeyKnobMax))
        ->capture_default_str();
}

}  // namespace

// Declares every subcommand against local variables, parses once, then runs the one command that
// was named. The parse writes straight into those locals, so they have to stay in scope until the
// dispatch at the end. Size texts are the exception: they are stored as typed and turned into
// numbers only after the parse.
int main(int argc, char** argv) {
#if !defined(_WIN32)
    // A video encoder that quits early must not kill the host mid-write.
    std::signal(SIGPIPE, SIG_IGN);
#endif

    CLI::App app{"fxhost: a headless reference host for FFGL 2.x effect plug-ins"};
    // Exactly one subcommand must be named. The dispatch at the end relies on this: when no other
    // command matched, it can only be info.
    app.require_subcommand(1);
    // Set first: each command made after it shows it under its own --help too.
    app.footer(ExitStatusHelp());
    // The two string literals are joined by the compiler, so SILKRUN_VERSION has to expand to a
    // string literal.
    app.set_version_flag("--version", "fxhost " SILKRUN_VERSION);
    // Looked up once and copied into each command's own variable before its options are declared,
    // because capture_default_str records the value the variable holds at that moment for the help
    // text.
    const std::string defaultLibrary = DefaultLibrary();

    std::string infoLibrary = defaultLibrary;
    bool infoJson = false;
    CLI::App* info = app.add_subcommand("info", "Print the plug-in's information and parameters");
    // A name without dashes makes this a positional argument, so the library can follow the
    // command directly and may be left out.
    info->add_option("library", infoLibrary, "FFGL effect library")->capture_default_str();
    info->add_flag("--json", infoJson, "Print the information and parameters as JSON");

    RenderOptions r;
    r.library = defaultLibrary;
    // Held as text because two numbers come out of it; it stays empty when --size is not given,
    // which the dispatch reads as "no size asked for".
    std::string size;
    CLI::App* render = app.add_subcommand("render", "Render frames through the effect");
    render->add_option("library", r.library, "FFGL effect library")->capture_default_str();
    render->add_option("-i,--input", r.input,
                       "PNG, PNG sequence (name%04d.png) or video; default: the built-in performer");
    render->add_option("-o,--output", r.output,
                       "out.png (last frame, with alpha), out%04d.png (sequence), out.mp4 (H.264 "
                       "over --background) or out.pam (last frame, with alpha)");
    render->add_option("--contact-sheet", r.contactSheet, "PNG grid of frames from the run");
    render->add_option("--background", r.background,
                       "colour (#rrggbb or r,g,b) or PNG behind formats without alpha")
        ->capture_default_str();
    render->add_option("--size", size,
                       "output size WxH (the host viewport); default: the input's size, 1280x720 "
                       "for the built-in performer. A picture keeps its proportions.");
    // The option is kept in a variable because --seconds has to name it in its excludes call; for
    // the same reason it must be declared first.
    auto* framesOption = render->add_option("--frames", r.frames, "number of frames")
                             ->check(CLI::Range(1, std::numeric_limits<int>::max()));
    // Frames and seconds both fix the length of the run, so CLI11 refuses a command line that
    // gives the two together.
    render->add_option("--seconds", r.seconds,
                       "length in seconds; default: the whole --input video (an --audio track is "
                       "cut to it), else the whole --audio track, else 3")
        ->check(kLength)
        ->excludes(framesOption);
    render->add_option("--fps", r.fps, "frames per second (also the fixed frame step)")
        ->capture_default_str();
    render->add_option("--set", r.settings, "NAME=VALUE, repeatable (option names, #rrggbb colours)");
    // The source names are fetched from a function instead of being typed into the help, so this
    // text follows whatever list that function returns.
    render->add_option("--modulate", r.modulate,
                       "CONTROL=SOURCE:AMOUNT[:ATTACK_MS[:RELEASE_MS]], repeatable: the music moves "
                       "CONTROL by AMOUNT (-1 to 1) of its range; sources: " + ModulationSourceNames());
    render->add_option("--modulation-log", r.modulationLog,
                       "write each frame's time, the music's levels and every mapped value to this CSV");
    render->add_option("--preset", r.preset,
                       "a preset's name (from presets/) or a JSON file of name: value settings");
    render->add_option("--bpm", r.bpm, "send this tempo and a running bar phase (wins over --audio)")
        ->check(kTempo);
    render->add_option("--audio", r.audio,
                       "follow the beat of this audio file (anything ffmpeg reads), or 'input' for "
                       "the input video's own sound; an .mp4 output carries the sound");
    render->add_option("--seed", r.seed, "varies the built-in performer's motion");
    AddKeyOptions(*render, r.key, r.chromaKey, r.keySimilarityGiven);
    render->add_option("--sweep", r.sweep,
                       "NAME: render the run once per value of this parameter (every option, "
                       "off and on, a colour's --sweep-steps colours round the wheel, or "
                       "--sweep-steps values from its minimum to its maximum) and write the last "
                       "frames side by side, each value under its picture, to --output STRIP.png");
    // Two is the fewest values that can show both ends of a range, its minimum and its maximum.
    render->add_option("--sweep-steps", r.sweepSteps, "values of a --sweep over a range")
        ->check(CLI::Range(2, 16))
        ->capture_default_str();
    render->add_flag("-q,--quiet", r.quiet, "no progress bar or messages");
    render->add_flag("--progress", r.progress, "show the progress bar even when not on a terminal");

    ValidateOptions val;
    val.library = defaultLibrary;
    CLI::App* validate =
        app.add_subcommand("validate", "Attack the plug-in the way hosts and users do");
    validate->add_option("library", val.library, "FFGL effect library")->capture_default_str();
    validate->add_option("--strictness", val.strictness, "1 (quick) to 10 (release)")
        ->check(CLI::Range(1, 10))
        ->capture_default_str();
    validate->add_option("--seed", val.seed, "seed of the random values")->capture_default_str();
    validate->add_option("--junit", val.junit, "also write a JUnit XML report");

    BenchOptions bench;
    bench.library = defaultLibrary;
    // The default is text, so it goes through the same ParseSize call as a typed size, and the
    // width and height are set in one place for both cases.
    std::string benchSize = "1920x1080";
    CLI::App* benchCommand = app.add_subcommand("bench", "Measure where the frame time goes");
    benchCommand->add_option("library", bench.library, "FFGL effect library")->capture_default_str();
    benchCommand->add_option("--size", benchSize, "output size WxH")->capture_default_str();
    benchCommand->add_option("--set", bench.settings, "NAME=VALUE, repeatable");
    benchCommand->add_option("--frames", bench.frames, "timed frames")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    benchCommand->add_option("--warmup", bench.warmup, "untimed frames first")->capture_default_str();
    benchCommand->add_option("--json", bench.json, "also write the figures as JSON");
    benchCommand->add_flag("--hitch", bench.hitch,
                           "the host-thread stalls at instantiation and control changes");
    // An empty group name hides the option from --help, yet it is still parsed like the others.
    benchCommand->add_flag("--hitch-probe", bench.hitchProbe)->group("");

#if defined(FXHOST_HAS_VIEW)
    ViewOptions view;
    view.library = defaultLibrary;
    // The two texts start differently on purpose of their checks: an empty viewSize means no fixed
    // size and skips parsing, while viewWindow has a default and is parsed every time.
    std::string viewSize, viewWindow = "1280x760";
    CLI::App* viewCommand =
        app.add_subcommand("view", "Play the effect live in a window, with a panel of its parameters");
    viewCommand->add_option("library", view.library, "FFGL effect library")->capture_default_str();
    viewCommand->add_option("-i,--input", view.input,
                            "PNG, PNG sequence, video (looped), camera or /dev/videoN; "
                            "default: the built-in performer");
    viewCommand->add_option("--size", viewSize,
                            "fixed effect size WxH, shown scaled to fit; default: the picture area's");
    viewCommand->add_option("--window", viewWindow, "window size WxH")->capture_default_str();
    viewCommand->add_option("--set", view.settings, "NAME=VALUE, repeatable");
    viewCommand->add_option("--modulate", view.modulate,
                            "CONTROL=SOURCE:AMOUNT[:ATTACK_MS[:RELEASE_MS]], repeatable, as render takes it");
    viewCommand->add_option("--preset", view.preset,
                            "a preset's name (from presets/) or a JSON file of name: value settings");
    viewCommand->add_option("--fps", view.fps, "fixed frame step of 1/fps (as render --fps)");
    viewCommand->add_option("--bpm", view.bpm, "tempo sent with the bar phase")
        ->check(kTempo)
        ->capture_default_str();
    AddKeyOptions(*viewCommand, view.key, view.chromaKey, view.keySimilarityGiven);
    // Kept in a variable so that --link below can exclude it: the beat follows either an audio
    // source or a Link session, and giving both is a usage error.
    CLI::Option* audioOption = viewCommand->add_option(
        "--audio", view.audio,
        "follow the beat of this audio file (played in step with the view's clock), or 'capture' "
        "to listen to the default capture device; Tap or the BPM field take over, key A (script: "
        "follow-audio on) gives it back");
    viewCommand
        ->add_flag("--link", view.link,
                   "follow the tempo and bar of an Ableton Link session (a DJ's software on the "
                   "network); Tap or the BPM field take over, key A (script: follow-link on) gives it back")
        ->excludes(audioOption);
    viewCommand->add_option("--script", view.script, "file of timed actions (set, tap, screenshot, ...)");
    viewCommand->add_option("--frames", view.frames, "stop after this many frames")
        ->check(CLI::Range(1, std::numeric_limits<int>::max()));
#endif

    try {
        // The parse throws for --help and --version as well as for mistakes. In the handler,
        // app.exit prints the fitting text and returns 0 for those two, which is what separates
        // kExitDone from kExitUsage.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 has a status of its own per kind of mistake; to a script they
        // are all one: the command line needs fixing. --help and --version are not mistakes.
        return app.exit(e) == 0 ? kExitDone : kExitUsage;
    }

#if defined(FXHOST_HAS_VIEW)
    // A subcommand converts to true when it was named on the command line.
    if (*viewCommand) {
        // ParseSize stands before the sign tests so that they look at freshly read numbers.
        // Without --size the whole first half is skipped, and the width and height keep the values
        // ViewOptions gave them.
        if ((!viewSize.empty() && (!ParseSize(viewSize, view.width, view.height) ||
                                   view.width <= 0 || view.height <= 0)) ||
            !ParseSize(viewWindow, view.windowWidth, view.windowHeight)) {
            return UsageMistake("--size and --window must be WxH, like 1280x720");
        }
        return RunView(view);
    }
#endif

    if (*validate) return RunValidate(val);
    if (*benchCommand) {
        // Runs even when --size was not typed, since "1920x1080" is only text until here.
        if (!ParseSize(benchSize, bench.width, bench.height) || bench.width <= 0 ||
            bench.height <= 0) {
            return UsageMistake("--size must be WxH, like 1920x1080");
        }
        // The probe is tested before the table, so with both flags given the probe runs; with
        // neither, the ordinary benchmark does.
        if (bench.hitchProbe) return RunHitchProbe(bench);
        if (bench.hitch) return RunHitchTable(bench);
        return RunBench(bench);
    }

    if (*render) {
        if (!size.empty()) {
            // Two messages for two mistakes: "1280" has the wrong form and stops here, while
            // "0x720" parses and is refused by the next test.
            if (!ParseSize(size, r.width, r.height)) {
                return UsageMistake("--size must be WxH, like 1280x720");
            }
            if (r.width <= 0 || r.height <= 0) {
                return UsageMistake("--size must be positive");
            }
        }
        return RunRender(r);
    }

    // Only info gets this far, as each of the other commands has returned by now. It loads the
    // library itself and writes to standard output.
    PluginLibrary plugin;
    std::string error;
    if (!plugin.Load(infoLibrary, &error)) return UsageMistake(error);
    PrintPluginInfo(plugin, infoJson, std::cout);
    return kExitDone;
}
