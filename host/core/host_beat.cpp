#include "host/core/host_beat.h"

#include <cmath>

float BarPhaseOfBars(double bars) {
    if (!std::isfinite(bars)) return 0.0f;
    const float phase = static_cast<float>(bars - std::floor(bars));
    return phase >= 1.0f ? 0.0f : phase;
}

double BarsIn(double seconds, double bpm) { return seconds * bpm / 60.0 / kBeatsPerBar; }

float BarPhase(double seconds, double bpm) {
    if (!(bpm > 0.0) || !std::isfinite(bpm) || !std::isfinite(seconds)) return 0.0f;
    return BarPhaseOfBars(BarsIn(seconds, bpm));
}

HostBeat WaitingBeat(float bpm, bool firstFrame) {
    // Far below a quarter of the bar: no beat is counted before the first heard one.
    constexpr float kWaitingPhase = 0.001f;
    return {bpm, firstFrame ? 0.0f : kWaitingPhase};
}
