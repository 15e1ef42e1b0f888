// Profiling builds only: the extra export through which fxhost bench reads the
// GPU time of each pass.
#include "effect/pass_profiler.h"

// Fills up to count pass times (sim, strand, flow, comb, light, composite) in
// milliseconds, -1 for a pass that did not run; returns the number filled.
extern "C" __attribute__((visibility("default"))) int SilkrunProfilePassTimes(double* ms, int count) {
    PassProfiler* profiler = PassProfiler::Last();
    if (!profiler || !ms) return 0;
    double all[static_cast<int>(Pass::kCount)];
    profiler->Read(all);
    int n = 0;
    for (; n < count && n < static_cast<int>(Pass::kCount); ++n) ms[n] = all[n];
    return n;
}
