#pragma once
// The frame step comes from FXQIM_FIXED_DT while this is alive, so two runs
// of the same frames see the same clocks; a null step clears it, so frames
// follow the wall clock as with a live host. The step before is put back after.
#include <optional>

#include "framework/frame_clock.h"
#include "support/scoped_env.h"

namespace testgl {

class FixedFrameStep {
public:
    explicit FixedFrameStep(const char* seconds) : step_(std::in_place, "FXQIM_FIXED_DT", seconds) {
        fx::ResetFixedStepForTesting();
    }
    ~FixedFrameStep() {
        // The step before is back before the clock reads it again.
        step_.reset();
        fx::ResetFixedStepForTesting();
    }
    FixedFrameStep(const FixedFrameStep&) = delete;
    FixedFrameStep& operator=(const FixedFrameStep&) = delete;

private:
    std::optional<testenv::ScopedEnv> step_;
};

}  // namespace testgl
