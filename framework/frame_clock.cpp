#include "framework/frame_clock.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace fx {
namespace {

double (*g_clockOverride)() = nullptr;

// Not yet read, then the value of FXQIM_FIXED_DT (or -1) for the whole process.
bool g_fixedStepRead = false;
double g_fixedStep = -1.0;

double FixedStep() {
    if (!g_fixedStepRead) {
        const char* text = std::getenv("FXQIM_FIXED_DT");
        g_fixedStep = text ? std::atof(text) : -1.0;
        g_fixedStepRead = true;
    }
    return g_fixedStep;
}

}  // namespace

double MonotonicSeconds() {
    if (g_clockOverride) return g_clockOverride();
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point origin = Clock::now();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin);
    return static_cast<double>(ns.count()) / 1e9;
}

FrameStep FrameClock::Advance() {
    const double now = MonotonicSeconds();
    const double fixed = FixedStep();
    double step = kFirstStep;
    if (fixed > 0.0) {
        step = fixed < kMaxStep ? fixed : kMaxStep;
    } else if (lastClock_ >= 0.0) {
        const double d = now - lastClock_;
        // A clock that went backwards, or a reading that is not a number, gets
        // the nominal first-frame step.
        if (d >= 0.0) step = d < kMaxStep ? d : kMaxStep;
    }
    lastClock_ = now;
    effectTime_ += step;
    return FrameStep{effectTime_, step, static_cast<float>(step)};
}

bool FixedStepConfigured() { return FixedStep() > 0.0; }

void SetMonotonicClockForTesting(double (*clock)()) { g_clockOverride = clock; }

void ResetFixedStepForTesting() {
    g_fixedStepRead = false;
    g_fixedStep = -1.0;
}

}  // namespace fx
