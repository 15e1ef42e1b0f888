#pragma once
// The per-instance frame clock: a bounded step for each processed frame, from
// the monotonic clock or from the fixed step in FXQIM_FIXED_DT.

namespace fx {

struct FrameStep {
    double time;  // effect time after this step
    double step;  // this frame's step, in seconds
    float dt;     // the same step as a float
};

class FrameClock {
public:
    // Called once per processed frame.
    FrameStep Advance();

    static constexpr double kMaxStep = 0.1;
    static constexpr double kFirstStep = 1.0 / 60.0;

private:
    double effectTime_ = 0.0;
    double lastClock_ = -1.0;
};

// Seconds since the process's first clock reading, from the steady clock.
double MonotonicSeconds();

// Whether FXQIM_FIXED_DT sets the step: the frames are then being rendered
// offline, each one standing for its step whatever the wall clock says.
bool FixedStepConfigured();

// Tests only: replace the clock (null restores it) and forget the fixed-step
// setting so the next processed frame reads the environment again.
void SetMonotonicClockForTesting(double (*clock)());
void ResetFixedStepForTesting();

}  // namespace fx
