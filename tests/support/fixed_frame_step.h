#pragma once
// The frame step comes from FXQIM_FIXED_DT while this is alive, so two runs
// of the same frames see the same clocks; a null step clears it, so frames
// follow the wall clock as with a live host. The step before is put back after.
#include <cstdlib>
#include <optional>
#include <string>

#include "framework/frame_clock.h"

namespace testgl {

class FixedFrameStep {
public:
    explicit FixedFrameStep(const char* seconds) {
        if (const char* before = std::getenv("FXQIM_FIXED_DT")) before_ = before;
        if (seconds)
            setenv("FXQIM_FIXED_DT", seconds, 1);
        else
            unsetenv("FXQIM_FIXED_DT");
        fx::ResetFixedStepForTesting();
    }
    ~FixedFrameStep() {
        if (before_)
            setenv("FXQIM_FIXED_DT", before_->c_str(), 1);
        else
            unsetenv("FXQIM_FIXED_DT");
        fx::ResetFixedStepForTesting();
    }
    FixedFrameStep(const FixedFrameStep&) = delete;
    FixedFrameStep& operator=(const FixedFrameStep&) = delete;

private:
    std::optional<std::string> before_;
};

}  // namespace testgl
