#include "obs/bar_phase.h"

#include <cmath>

float BarPhase(double seconds, double bpm) {
    if (bpm <= 0.0 || !std::isfinite(bpm) || !std::isfinite(seconds)) return 0.0f;
    const double bars = seconds * bpm / 60.0 / 4.0;
    const double phase = bars - std::floor(bars);
    // A double just below 1 may round to 1.0f; the phase of a new bar is 0.
    const float result = static_cast<float>(phase);
    return result >= 1.0f ? 0.0f : result;
}
