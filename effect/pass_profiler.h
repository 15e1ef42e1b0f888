#pragma once
// GPU time of each pass, measured with timer queries in profiling builds
// (SILKRUN_PROFILE) and compiled away everywhere else.

enum class Pass { kSim, kStrand, kFlow, kComb, kLight, kComposite, kCount };

#if defined(SILKRUN_PROFILE)

class PassProfiler {
public:
    void Begin(Pass pass);
    void End(Pass pass);
    // Deletes the queries (GL release).
    void Release();
    // Milliseconds of each pass in the last frame that ran it; waits for the GPU.
    void Read(double milliseconds[static_cast<int>(Pass::kCount)]);
    // The profiler of the instance that rendered last, or null.
    static PassProfiler* Last();

private:
    unsigned queries_[static_cast<int>(Pass::kCount)] = {};
    bool ran_[static_cast<int>(Pass::kCount)] = {};
};

#else

class PassProfiler {
public:
    void Begin(Pass) {}
    void End(Pass) {}
    void Release() {}
};

#endif
