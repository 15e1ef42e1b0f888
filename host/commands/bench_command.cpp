/*
 * Measures what one effect costs per frame and splits that cost up. RunBench opens the plug-in,
 * draws the same steady frame repeatedly between reference copies, and collects wall-clock times
 * and per-pass GPU times. A second loop, run only when the GL counting layer is active, times the
 * host thread alone and counts GL calls and heap allocations. Summarise reduces each list of
 * samples to a median and two percentiles, which go to standard output and, when a path was given,
 * to a JSON file.
 */
#include "host/commands/bench_command.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>

#include "host/core/command_failure.h"
#include "host/core/fixed_step.h"
#include "host/core/frame_driver.h"
#include "host/core/headless_host.h"
#include "host/core/host_target.h"
#include "host/core/input_texture.h"
#include "host/core/look.h"
#include "host/core/pass_times.h"
#include "host/counters/alloc_counter.h"
#include "host/counters/gl_call_counter.h"
#include "host/media/performer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Stats {
    double median = 0, low = 0, high = 0;  // median and the 10th and 90th percentiles
};

// Takes its list by value because it sorts it. Each percentile is the sample at the nearest rank,
// with no interpolation: for 30 values the median is index 0.5 * 29 + 0.5 = 15, p10 is 3.4 cut to
// 3, and p90 is 26.6 cut to 26. An empty list gives zeros, and must return early because size() -
// 1 would wrap round.
Stats Summarise(std::vector<double> values) {
    Stats s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    auto at = [&](double q) { return values[static_cast<std::size_t>(q * (values.size() - 1) + 0.5)]; };
    s.median = at(0.5);
    s.low = at(0.1);
    s.high = at(0.9);
    return s;
}

nlohmann::json ToJson(const Stats& s) { return {{"median_ms", s.median}, {"p10_ms", s.low}, {"p90_ms", s.high}}; }

}  // namespace

int RunBench(const BenchOptions& o) {
    SetFixedFrameStep(1.0 / 60.0);
    HeadlessHost v;
    std::string error;
    if (!v.Open(o.library, &error)) {
        std::cerr << "fxhost: " << error << "\n";
        return v.FailureStatus();
    }

    const std::vector<std::string>& assignments = o.settings;
    Look resolved;
    // The assignments add to one Look in the order given, and the first that does not resolve ends
    // the run before an instance exists.
    for (const std::string& a : assignments)
        if (!ResolveSetting(v.params, a, resolved, &error)) return UsageMistake(error);

    const int w = o.width, h = o.height;
    FFInstanceID instance = v.library.Instantiate(w, h);
    if (!instance) return CommandFailed("the plug-in could not create an instance");
    InputTexture inputTexture;
    UploadPicture(v.gl, MakePerformer(w, h, 0.0), inputTexture);
    const unsigned input = inputTexture.texture;
    HostTarget output;
    if (!MakeTarget(v.gl, w, h, TargetFormat::kFloats, output, &error)) return CommandFailed(error);
    // The settings go with the first frame, as a host sends them; every later
    // frame changes nothing, so it is the steady frame being measured.
    FrameDriver driver(v.library, v.gl);
    driver.Attach(instance);
    for (const ParamSetting& s : resolved.settings) driver.Set(static_cast<int>(s.index), s.value);
    const HostFrame steady = HostFrame::Into(input, w, h, output.framebuffer, w, h);

    // The least any effect could cost the host: copying the input into the
    // output. Copies are interleaved with the frames so that both see the same
    // machine, and there are three per frame because a copy is short and noisy.
    unsigned inputFramebuffer = 0;
    // A blit reads from a framebuffer, not from a texture, so the input texture is attached to one
    // of its own.
    v.gl.GenFramebuffers(1, &inputFramebuffer);
    v.gl.BindFramebuffer(hostgl::READ_FRAMEBUFFER, inputFramebuffer);
    v.gl.FramebufferTexture2D(hostgl::READ_FRAMEBUFFER, hostgl::COLOR_ATTACHMENT0, hostgl::TEXTURE_2D,
                              input, 0);
    // Binds both framebuffers on every call, since the effect's frame runs between copies and may
    // leave others bound. Finish waits for the GPU, so the time covers the copy itself and not
    // just the queuing of it.
    auto copy = [&] {
        const auto start = Clock::now();
        v.gl.BindFramebuffer(hostgl::READ_FRAMEBUFFER, inputFramebuffer);
        v.gl.BindFramebuffer(hostgl::DRAW_FRAMEBUFFER, output.framebuffer);
        v.gl.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, hostgl::COLOR_BUFFER_BIT, hostgl::NEAREST);
        v.gl.Finish();
        v.gl.BindFramebuffer(hostgl::FRAMEBUFFER, 0);
        return Milliseconds(Clock::now() - start);
    };

    const PassTimes passTimes(v.library);
    std::vector<PassTime> times;
    // By pass, in the effect's order, as it names them.
    std::vector<std::string> passNames;
    // Runs parallel to passNames: perPass[p] holds the samples of passNames[p]. The lists can
    // differ in length, as a pass adds a sample only in frames where it has a time.
    std::vector<std::vector<double>> perPass;

    std::vector<double> frameTimes, copyTimes;
    // Warm-up rounds do the same work but record nothing. With 5 warm-up and 30 measured frames
    // the loop runs 35 times and leaves 30 frame times and 90 copy times.
    for (int i = 0; i < o.warmup + o.frames; ++i) {
        for (int c = 0; c < 3; ++c) {
            const double ms = copy();
            if (i >= o.warmup) copyTimes.push_back(ms);
        }
        const auto start = Clock::now();
        driver.Frame(steady);
        v.gl.Finish();
        // The clock is read before the pass times are fetched, so fetching them is not charged to
        // the frame.
        const double ms = Milliseconds(Clock::now() - start);
        if (i < o.warmup) continue;
        frameTimes.push_back(ms);
        passTimes.Read(times);
        // The first measured frame that reports passes fixes the names and their order. Later
        // frames are matched to them by position, and passes beyond that count are dropped.
        if (passNames.empty())
            for (const PassTime& t : times) passNames.emplace_back(t.name);
        perPass.resize(passNames.size());
        // A negative time marks a pass without a measurement for this frame. Leaving it out keeps
        // it from pulling the median down, and a pass with no samples at all is printed as
        // skipped.
        for (std::size_t p = 0; p < times.size() && p < perPass.size(); ++p)
            if (times[p].ms >= 0) perPass[p].push_back(times[p].ms);
    }
    v.gl.DeleteFramebuffers(1, &inputFramebuffer);

    // The host thread's share: frame calls whose GL calls never reach the driver.
    long long calls = 0, allocations = 0;
    std::map<std::string, long long> callsByName;
    std::vector<double> cpuTimes;
    // Without the counting layer the loop below never runs, so the CPU figures and counts stay 0.
    // The JSON field counting_layer tells such zeros from measured ones.
    const bool counting = glcount::Active();
    for (int i = 0; i < o.frames && counting; ++i) {
        glcount::SetSwallow(i > 0);
        glcount::BeginPluginCall();
        alloccount::Begin();
        const auto start = Clock::now();
        driver.Frame(steady);
        const double ms = Milliseconds(Clock::now() - start);
        alloccount::End();
        glcount::EndPluginCall();
        // Swallowing ends with each frame, so the clean-up after the loop is not swallowed.
        glcount::SetSwallow(false);
        if (i == 0) {
            // A real frame, counted: the GL calls a steady frame makes. Its GPU
            // work is finished before the swallowed frames are timed.
            v.gl.Finish();
            calls = glcount::Calls();
            for (const auto& [name, n] : glcount::CallsByName()) callsByName[name] = n;
        } else {
            // The first frame's time is left out because its GL calls did reach the driver: 30
            // frames give 29 CPU samples, and a single frame gives none.
            cpuTimes.push_back(ms);
        }
        // A total over all the counted frames, the first included, and not a per-frame figure.
        allocations += alloccount::Count();
    }
    v.library.Deinstantiate(instance);
    Release(v.gl, output);
    Release(v.gl, inputTexture);

    const Stats frame = Summarise(frameTimes), copyStats = Summarise(copyTimes), cpu = Summarise(cpuTimes);
    // A frame of 4.0 ms against a copy of 0.5 ms gives 8.0. A copy median of 0 gives 0 instead of
    // a division by zero.
    const double ratio = copyStats.median > 0 ? frame.median / copyStats.median : 0.0;
    std::printf("%s at %dx%d on %s, %d frames after %d warm-up\n", v.library.info().name.c_str(), w, h,
                v.context.Renderer().c_str(), o.frames, o.warmup);
    std::printf("  frame call + GPU finish: median %.3f ms (p10 %.3f, p90 %.3f)\n", frame.median,
                frame.low, frame.high);
    std::printf("  host copy reference:     median %.3f ms (p10 %.3f, p90 %.3f)\n", copyStats.median,
                copyStats.low, copyStats.high);
    std::printf("  ratio to the copy:       %.1f\n", ratio);
    if (counting) {
        std::printf("  host-thread CPU per frame (GL swallowed): median %.4f ms\n", cpu.median);
        std::printf("  GL calls per steady frame: %lld; heap allocations in %d frames: %lld\n", calls,
                    o.frames, allocations);
    }
    // Skipped passes get no entry here. A plain json object also sorts its keys by name, so the
    // JSON carries pass_order separately to keep the effect's order.
    nlohmann::json passes = nlohmann::json::object();
    if (passTimes.available()) {
        std::printf("  GPU time per pass (timer queries):\n");
        for (std::size_t p = 0; p < passNames.size(); ++p) {
            const Stats s = Summarise(perPass[p]);
            if (perPass[p].empty()) {
                std::printf("    %-10s  skipped\n", passNames[p].c_str());
                continue;
            }
            std::printf("    %-10s  %8.3f ms  %5.1f x copy\n", passNames[p].c_str(), s.median,
                        copyStats.median > 0 ? s.median / copyStats.median : 0.0);
            passes[passNames[p]] = ToJson(s);
        }
    }

    if (!o.json.empty()) {
        nlohmann::json j = {{"plugin", v.library.info().name},
                            {"renderer", v.context.Renderer()},
                            {"width", w},
                            {"height", h},
                            {"settings", assignments},
                            {"frames", o.frames},
                            {"frame", ToJson(frame)},
                            {"copy_reference", ToJson(copyStats)},
                            {"ratio_to_copy", ratio},
                            {"passes", passes},
                            {"pass_order", passNames},
                            {"counting_layer", counting},
                            {"host_cpu", ToJson(cpu)},
                            {"gl_calls_per_frame", calls},
                            {"gl_calls_by_name", callsByName},
                            {"heap_allocations", allocations}};
        std::ofstream file(o.json);
        file << j.dump(2) << "\n";
        // A file that did not open is caught here too, because writing to such a stream leaves it
        // in a failed state.
        if (!file) return CommandFailed("cannot write " + o.json);
    }
    return 0;
}
