#pragma once
// The frame step comes from FXQIM_FIXED_DT while this is alive, so two runs
// of the same frames see the same clocks.
#include <cstdlib>

#include "framework/frame_clock.h"

namespace testgl {

class FixedFrameStep {
public:
    explicit FixedFrameStep(const char* seconds) {
        setenv("FXQIM_FIXED_DT", seconds, 1);
        fx::ResetFixedStepForTesting();
    }
    ~FixedFrameStep() {
        unsetenv("FXQIM_FIXED_DT");
        fx::ResetFixedStepForTesting();
    }
    FixedFrameStep(const FixedFrameStep&) = delete;
    FixedFrameStep& operator=(const FixedFrameStep&) = delete;
};

}  // namespace testgl
