#include "host/commands/bench_hitch.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "host/core/command_failure.h"
#include "host/core/frame_driver.h"
#include "host/core/headless_host.h"
#include "host/core/host_target.h"
#include "host/core/input_texture.h"
#include "host/core/param_descriptions.h"
#include "host/core/look.h"
#include "host/core/param_controls.h"
#include "host/media/performer.h"
#include "host/media/subprocess.h"
#include "host/platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// Control changes that make an effect draw with other programs, each measured
// from the defaults and undone before the next: every control whose
// description names the value that switches its stage off.
struct Change {
    std::string name;
    std::string value;
};
std::vector<Change> StageSwitches(const std::vector<HostParam>& params, const std::string& pluginId) {
    ParamDescriptions descriptions;
    std::string error;
    if (!descriptions.Load(DescriptionFiles(platform::ExecutableFolder()), pluginId, &error))
        std::cerr << "fxhost: warning: " << error << "\n";
    std::vector<Change> changes;
    for (const HostParam& p : params)
        if (const ParamDescription* d = descriptions.Find(p.name); d && !d->off.empty())
            changes.push_back({p.name, d->off});
    return changes;
}

// Frames after a change in which a build may still land.
constexpr int kFollowingFrames = 8;

class Probe {
public:
    explicit Probe(HeadlessHost& v, int width, int height)
        : v_(v), w_(width), h_(height), picture_(MakePerformer(width, height, 0.0)) {
        UploadPicture(v.gl, picture_, input_);
        MakeTarget(v.gl, width, height, TargetFormat::kFloats, output_, nullptr);
    }
    ~Probe() {
        Release(v_.gl, output_);
        Release(v_.gl, input_);
    }

    // Milliseconds of a call, the GPU work it queued included.
    template <typename Call>
    double Time(Call call) {
        const auto start = Clock::now();
        call();
        v_.gl.Finish();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    // One frame of instance, with the settings made since its last frame.
    double Frame(FFInstanceID instance) {
        FrameDriver& driver = DriverOf(instance);
        const HostFrame frame =
            HostFrame::Into(input_.texture, w_, h_, output_.framebuffer, w_, h_);
        return Time([&] { driver.Frame(frame); });
    }
    // Sets a control, by name, for the instance's next frame; false when unknown.
    bool Set(FFInstanceID instance, const std::string& assignment) {
        Look resolved;
        std::string error;
        if (!ResolveSetting(v_.params, assignment, resolved, &error)) return false;
        for (const ParamSetting& s : resolved.settings)
            DriverOf(instance).Set(static_cast<int>(s.index), s.value);
        return true;
    }

    // Whether the last frame's output is the input unchanged: a frame that
    // passed the picture through.
    bool ShowsInput() {
        FloatPicture out;
        ReadFramebuffer(v_.gl, output_.framebuffer, w_, h_, out);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const std::uint8_t* in = picture_.Pixel(x, y);
                const float* got = &out.rgba[(static_cast<std::size_t>(y) * w_ + x) * 4];
                for (int c = 0; c < 4; ++c)
                    if (std::fabs(got[c] - in[c] / 255.0f) > 1.0f / 512.0f) return false;
            }
        return true;
    }

private:
    FrameDriver& DriverOf(FFInstanceID instance) {
        std::unique_ptr<FrameDriver>& driver = drivers_[instance];
        if (!driver) {
            driver = std::make_unique<FrameDriver>(v_.library, v_.gl);
            driver->Attach(instance);
        }
        return *driver;
    }

    HeadlessHost& v_;
    std::map<FFInstanceID, std::unique_ptr<FrameDriver>> drivers_;
    int w_, h_;
    Image picture_;
    InputTexture input_;
    HostTarget output_;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

nlohmann::json Row(const std::string& event, double ms) { return {{"event", event}, {"ms", ms}}; }

#if !defined(_WIN32)
// Runs this fxhost again as a probe, with the environment as set now.
bool RunProbe(const BenchOptions& o, nlohmann::json& figures, std::string* error) {
    const std::string self = platform::ExecutablePath().string();
    Subprocess probe;
    const std::vector<std::string> argv = {self.empty() ? "fxhost" : self, "bench", o.library,
                                           "--size", std::to_string(o.width) + "x" + std::to_string(o.height),
                                           "--hitch-probe"};
    if (!probe.Start(argv, Subprocess::Direction::kReadFromChild, true, error)) return false;
    std::string text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, probe.stream())) > 0) text.append(buffer, got);
    if (probe.Finish() != 0) {
        *error = "the probe failed";
        return false;
    }
    figures = nlohmann::json::parse(text, nullptr, false);
    if (figures.is_discarded()) {
        *error = "the probe's figures are unreadable";
        return false;
    }
    return true;
}
#endif

// How long the first instance is watched: what a VJ meets after dropping the
// effect on a layer.
constexpr double kWatchSeconds = 5.0;
// Frames in a row that must stay near the steady frame before the warm-up
// counts as over, and the longest the watch may go on to find them.
constexpr int kQuietFrames = 100;
constexpr double kQuietFactor = 1.5;
constexpr double kWatchLimitSeconds = 90.0;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

nlohmann::json Count(const std::string& event, double count) {
    return {{"event", event}, {"count", count}};
}

// One column of the table, measured in this process as a live host meets it
// (the wall clock, no fixed frame step); false with a reason.
bool Measure(const BenchOptions& o, nlohmann::json& figures, std::string* reason) {
    HeadlessHost v;
    if (!v.Open(o.library, reason)) return false;
    Probe probe(v, o.width, o.height);

    FFInstanceID first = nullptr, second = nullptr;
    const Clock::time_point created = Clock::now();
    const double instantiateMs =
        probe.Time([&] { first = v.library.Instantiate(o.width, o.height); });
    if (!first) {
        *reason = "the plug-in could not create an instance";
        return false;
    }

    // Watch the first instance: every frame call timed, each read back until
    // the first that shows the effect.
    std::vector<double> calls, endings;
    int passedThrough = 0;
    double showingMs = -1.0;
    while (true) {
        const double ms = probe.Frame(first);
        calls.push_back(ms);
        endings.push_back(Since(created));
        if (showingMs < 0.0) {
            if (probe.ShowsInput()) {
                ++passedThrough;
            } else {
                showingMs = endings.back();
            }
        }
        const double elapsed = endings.back() / 1000.0;
        if (elapsed > kWatchLimitSeconds) break;
        if (elapsed < kWatchSeconds || showingMs < 0.0 ||
            static_cast<int>(calls.size()) < kQuietFrames)
            continue;
        const std::vector<double> tail(calls.end() - kQuietFrames, calls.end());
        const double median = Median(tail);
        if (*std::max_element(tail.begin(), tail.end()) < kQuietFactor * median) break;
    }
    const double steadyMs =
        Median(std::vector<double>(calls.end() - std::min<std::size_t>(calls.size(), kQuietFrames),
                                   calls.end()));
    double longest = 0.0, settledMs = 0.0, longestAfter = 0.0;
    int slowAfter = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (endings[i] - calls[i] <= kWatchSeconds * 1000.0) longest = std::max(longest, calls[i]);
        const bool slow = calls[i] >= kQuietFactor * steadyMs;
        if (slow) settledMs = endings[i];
        if (static_cast<int>(i) > passedThrough) {
            longestAfter = std::max(longestAfter, calls[i]);
            slowAfter += slow ? 1 : 0;
        }
    }

    nlohmann::json rows = nlohmann::json::array();
    rows.push_back(Row("first instance: instantiate", instantiateMs));
    rows.push_back(Row("first instance: longest frame call in its first 5 s", longest));
    rows.push_back(Count("first instance: frames that showed the input", passedThrough));
    rows.push_back(Row("first instance: from instantiate to the effect in full", showingMs));
    rows.push_back(Row("first instance: longest frame call after that", longestAfter));
    rows.push_back(Count("first instance: frames over 1.5 steady frames after that", slowAfter));
    rows.push_back(Row("first instance: from instantiate to the last frame over 1.5 steady frames",
                       settledMs));

    rows.push_back(Row("second instance: instantiate",
                       probe.Time([&] { second = v.library.Instantiate(o.width, o.height); })));
    if (!second) {
        *reason = "the plug-in could not create a second instance";
        return false;
    }
    rows.push_back(Row("second instance: first frame", probe.Frame(second)));
    v.library.Deinstantiate(second);
    // The warm-up after the second instance's frame, before the changes.
    for (int i = 0; i < kQuietFrames; ++i) probe.Frame(first);

    for (const Change& change : StageSwitches(v.params, v.library.info().uniqueId)) {
        // The default, to undo the change with.
        const HostParam* changed = FindParam(v.params, change.name);
        const std::string undoValue = changed ? std::to_string(changed->defaultValue) : "";
        const std::string undo = changed ? changed->name + "=" + undoValue : "";
        if (!changed || !probe.Set(first, change.name + "=" + change.value)) continue;
        const auto measure = [&](const std::string& label) {
            rows.push_back(Row("first frame after " + label, probe.Frame(first)));
            double worst = 0.0;
            for (int i = 0; i < kFollowingFrames; ++i) worst = std::max(worst, probe.Frame(first));
            rows.push_back(Row("worst of the next " + std::to_string(kFollowingFrames) +
                                   " frames after " + label,
                               worst));
        };
        measure("\"" + change.name + "\" → " + change.value);
        probe.Set(first, undo);
        measure("\"" + change.name + "\" back to " + undoValue.substr(0, 4));
        // Time for the warm-up that follows a change, as a show gives it.
        for (int i = 0; i < kQuietFrames; ++i) probe.Frame(first);
    }
    v.library.Deinstantiate(first);

    figures = {{"renderer", v.context.Renderer()},
               {"width", o.width},
               {"height", o.height},
               {"steady_ms", steadyMs},
               {"start_calls_ms",
                std::vector<double>(calls.begin(),
                                    calls.begin() + std::min<std::size_t>(
                                                        calls.size(),
                                                        static_cast<std::size_t>(passedThrough) + 1))},
               {"rows", rows}};
    return true;
}

struct Column {
    const char* title;
    nlohmann::json figures;
};

void PrintTable(const BenchOptions& o, const std::vector<Column>& columns) {
    std::printf("Hitches of %s at %dx%d on %s\n", o.library.c_str(), o.width, o.height,
                columns.front().figures.at("renderer").get<std::string>().c_str());
    std::string header = "| Event |", rule = "|---|";
    for (const Column& c : columns) {
        std::printf("Steady frame, %s: %.1f ms\n", c.title, c.figures.at("steady_ms").get<double>());
        header += std::string(" ") + c.title + ": ms | Steady frames |";
        rule += "---|---|";
    }
    std::printf("\n%s\n%s\n", header.c_str(), rule.c_str());
    const nlohmann::json& rows = columns.front().figures.at("rows");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::printf("| %s |", rows[i].at("event").get<std::string>().c_str());
        for (const Column& c : columns) {
            const double steady = c.figures.at("steady_ms").get<double>();
            const nlohmann::json& row = c.figures.at("rows").at(i);
            if (row.contains("count")) {
                std::printf(" %.0f frames | |", row.at("count").get<double>());
                continue;
            }
            const double ms = row.at("ms").get<double>();
            std::printf(" %.0f | %.1f |", ms, steady > 0 ? ms / steady : 0.0);
        }
        std::printf("\n");
    }
}

}  // namespace

int RunHitchProbe(const BenchOptions& o) {
    nlohmann::json figures;
    std::string error;
    if (!Measure(o, figures, &error)) return CommandFailed(error);
    std::cout << figures.dump() << "\n";
    return 0;
}

int RunHitchTable(const BenchOptions& o) {
    std::vector<Column> columns;
    std::string error;
    {
        // The probes run in other processes and cannot tell a library that is
        // no effect (the user's to fix) from a run that broke: ask here first.
        PluginLibrary library;
        if (!library.Load(o.library, &error)) return UsageMistake(error);
    }
#if defined(_WIN32)
    // No second process here: one column, with the driver's cache as it is.
    columns.push_back({"Driver's cache as configured", {}});
    if (!Measure(o, columns.back().figures, &error)) return CommandFailed(error);
#else
    // Cold: what a first show on a new machine, or after a driver update, meets.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    columns.push_back({"Cache off", {}});
    if (!RunProbe(o, columns.back().figures, &error)) return CommandFailed(error);

    // Warm: a cache of its own, filled by one run, then measured.
    unsetenv("MESA_SHADER_CACHE_DISABLE");
    const std::filesystem::path cache =
        std::filesystem::temp_directory_path() / ("fxhost-hitch-cache-" + std::to_string(getpid()));
    setenv("MESA_SHADER_CACHE_DIR", cache.c_str(), 1);
    nlohmann::json filling;
    columns.push_back({"Cache on", {}});
    const bool warmed = RunProbe(o, filling, &error) && RunProbe(o, columns.back().figures, &error);
    std::error_code removeError;
    std::filesystem::remove_all(cache, removeError);
    if (!warmed) return CommandFailed(error);
#endif
    PrintTable(o, columns);
    if (!o.json.empty()) {
        nlohmann::json all = nlohmann::json::object();
        for (const Column& c : columns) all[c.title] = c.figures;
        std::FILE* file = std::fopen(o.json.c_str(), "w");
        if (!file) return CommandFailed("cannot write " + o.json);
        const std::string text = all.dump(2);
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    return 0;
}
