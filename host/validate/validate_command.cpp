// `fxhost validate`: loads an FFGL 2 effect and attacks it the way hosts and
// users do, at a chosen strictness.
#include <cstdio>
#include <cstdlib>

#include "host/core/command_failure.h"
#include "host/core/fixed_step.h"
#include "host/validate/validation_context.h"

int RunValidate(const ValidateOptions& options) {
    // Repeatable frames: the same steps every run, so results can be compared.
    SetFixedFrameStep(1.0 / 60.0);
    ValidationReport report;
    ValidationContext v(options, report);
    std::string error;
    if (!v.Open(&error)) {
        report.Check("setup", "load the plug-in and make a GL context", false, error);
        report.PrintSummary();
        return v.host.FailureStatus();
    }
    std::printf("validating %s (%s) at strictness %d, seed %u on %s\n",
                v.library.info().name.c_str(), options.library.c_str(), options.strictness,
                options.seed, v.context.Renderer().c_str());
    CheckProtocol(v);
    CheckGLDiscipline(v);
    CheckLifecycle(v);
    CheckFrames(v);
    CheckParameters(v);
    CheckRealTime(v);
    report.PrintSummary();
    if (!options.junit.empty() && !report.WriteJUnit(options.junit, &error)) {
        std::fprintf(stderr, "fxhost: %s\n", error.c_str());
        return kExitRunFailed;
    }
    return report.AllPassed() ? kExitDone : kExitRunFailed;
}
