#pragma once
// GPU time of each pass, measured with timer queries in profiling builds
// (SILKRUN_PROFILE) and compiled away everywhere else.

#include "effect/pass_table.h"

#if defined(SILKRUN_PROFILE)

class PassProfiler {
public:
    void Begin(Pass pass);
    // drew: whether the pass drew; a pass that did not has no time this frame.
    void End(Pass pass, bool drew);
    // Deletes the queries (GL release).
    void Release();
    // Milliseconds of each pass, in pass-table order, in the last frame that
    // drew it, -1 for a pass that did not draw since the last read; waits for the GPU.
    void Read(double milliseconds[kPassCount]);
    // The profiler of the instance that rendered last, or null.
    static PassProfiler* Last();

private:
    unsigned queries_[kPassCount] = {};
    bool ran_[kPassCount] = {};
};

#else

class PassProfiler {
public:
    void Begin(Pass) {}
    void End(Pass, bool) {}
    void Release() {}
};

#endif
