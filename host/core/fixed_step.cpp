/*
 * Hands the step to the plug-in as text in an environment variable.
 */
#include "host/core/fixed_step.h"

#include <cstdio>
#include <cstdlib>

void SetFixedFrameStep(double seconds) {
    char text[64];
    // Seventeen significant digits let a double survive the trip through text unchanged.
    std::snprintf(text, sizeof text, "%.17g", seconds);
#if defined(_WIN32)
    _putenv_s("FXQIM_FIXED_DT", text);
#else
    setenv("FXQIM_FIXED_DT", text, 1);
#endif
}
