// Parameters: hostile values (NaN, infinities, huge, negative, denormal, the
// exact bounds) at random indices between frames; the output stays finite and
// premultiplied, with no GL error.
#include <cmath>
#include <limits>

#include "host/validate/validation_context.h"

namespace {

constexpr const char* kGroup = "parameters";

// The whole table is built on each call, so the in-range random draw is taken from the generator
// even when another entry is chosen. What a call consumes therefore doesn't depend on its pick,
// and one seed replays the same sequence.
float HostileValue(ValidationContext& v, const HostParam& p) {
    const float choices[] = {std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             1e30f,
                             -1e30f,
                             std::numeric_limits<float>::denorm_min(),
                             -std::numeric_limits<float>::denorm_min(),
                             p.min,
                             p.max,
                             -1.0f,
                             0.0f,
                             p.min + (p.max - p.min) * std::uniform_real_distribution<float>(0, 1)(v.random)};
    return choices[v.random() % (sizeof choices / sizeof choices[0])];
}

}  // namespace

void CheckParameters(ValidationContext& v) {
    ValidationReport& r = v.report;
    // Leaving here also protects the index choice below, which takes a remainder by the parameter
    // count and would divide by zero.
    if (v.params.empty()) {
        r.Check(kGroup, "the plug-in has parameters to set", true, "none");
        return;
    }
    FFInstanceID instance = v.library.Instantiate(48, 30);
    const unsigned input = v.MakeInput(48, 30);
    HostTarget target = v.MakeTarget(48, 30);
    bool ok = instance != nullptr;
    bool readBack = true;
    std::string reason = ok ? "" : "no instance";
    // Strictness 5 gives 600 * 0.25 + 20 = 170 sets; strictness 1 gives 6 + 20 = 26.
    const int sets = v.Scaled(600) + 20;
    const FFUInt32 count = static_cast<FFUInt32>(v.params.size());
    for (int i = 0; i < sets && ok; ++i) {
        // Now and then an index past the end, which must fail cleanly.
        const FFUInt32 index = v.random() % 16 == 0 ? count + v.random() % 4 : v.random() % count;
        // With 5 parameters the bad indices run from 5 to 8. They have no entry in params, so the
        // range lookup is skipped and a plain 0.5 is sent.
        const float value = index < count ? HostileValue(v, v.params[index]) : 0.5f;
        const FFUInt32 result = v.library.SetParam(instance, index, value);
        if (index >= count) {
            if (result != FF_FAIL) {
                ok = false;
                reason = "set on index " + std::to_string(index) + " past the end succeeded";
            }
            continue;
        }
        // The call answers through an integer field that carries the float's bits, so it is
        // reinterpreted, not converted.
        const float stored = BitsToFloat(v.library.Call(FF_GETPARAMETER, index, instance).UIntValue);
        if (!std::isfinite(stored)) {
            readBack = false;
            reason = "parameter " + std::to_string(index) + " reads back as " + std::to_string(stored);
        }
        // Eight turns pass between frames (i = 7, 15, 23), so several hostile values can be in
        // force at once when one is drawn. The result goes into ok, which ends the loop at the
        // first bad frame.
        if (i % 8 == 7) {
            ok = v.CheckedFrame(instance, input, 48, 30, target,
                                "frame failed after hostile values", &reason);
        }
    }
    r.Check(kGroup, std::to_string(sets) + " hostile values keep every frame finite and premultiplied",
            ok, reason);
    r.Check(kGroup, "values read back are always finite", readBack && ok, readBack ? "" : reason);
    if (instance) v.library.Deinstantiate(instance);
    v.Release(target);
    v.DeleteTexture(input);
}
