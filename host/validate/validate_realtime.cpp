// Real-time safety: after warm-up a frame call allocates nothing on the heap
// and never blocks beyond a bound.
#include <chrono>

#include "host/counters/alloc_counter.h"
#include "host/validate/validation_context.h"

namespace {
constexpr const char* kGroup = "real-time";
// Far above a small frame on a software rasteriser; a frame that takes this
// long is stuck, not slow.
constexpr double kFrameBoundSeconds = 2.0;
}  // namespace

void CheckRealTime(ValidationContext& v) {
    ValidationReport& r = v.report;
    // Making an instance allocates; if the hook sees none of it, the plug-in
    // has a C++ runtime of its own (a static one, on Windows) that it cannot see.
    alloccount::Begin();
    FFInstanceID instance = v.library.Instantiate(64, 36);
    alloccount::End();
    const bool hookSeesPlugin = alloccount::Count() > 0;
    const unsigned input = v.MakeInput(64, 36);
    HostTarget target = v.MakeTarget(64, 36);
    for (int i = 0; i < 5 && instance; ++i) v.Frame(instance, input, 64, 36, target);

    long long allocations = 0;
    double slowest = 0.0;
    const int frames = v.Scaled(200) + 10;
    HostFrame frame = ValidationContext::FrameInto(input, 64, 36, target);
    for (int i = 0; i < frames && instance; ++i) {
        frame.beat = HostBeat{120.0f, static_cast<float>(i % 16) / 16.0f};
        const auto start = std::chrono::steady_clock::now();
        alloccount::Begin();
        v.Drive(instance, frame);
        alloccount::End();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += alloccount::Count();
        if (seconds > slowest) slowest = seconds;
    }
    if (hookSeesPlugin) {
        r.Check(kGroup,
                "no heap allocation in " + std::to_string(frames) + " frame calls after warm-up",
                instance && allocations == 0, std::to_string(allocations) + " allocations");
    } else {
        std::printf("note: the allocation hook cannot see this plug-in's heap; not checked\n");
    }
    r.Check(kGroup, "no frame call blocks", instance && slowest < kFrameBoundSeconds,
            "slowest frame " + std::to_string(slowest) + " s");
    if (instance) v.library.Deinstantiate(instance);
    v.Release(target);
    v.DeleteTexture(input);
}
