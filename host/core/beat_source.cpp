/*
 * Keeps a tempo given by hand as a bpm and the host time of a bar's start, from which the beat at
 * a moment is worked out.
 */
#include "host/core/beat_source.h"

#include <cmath>

#include "host/core/tempo_range.h"

namespace {
// Taps further apart than this start a new series.
constexpr double kTapGap = 2.0;
}  // namespace

bool FixedTempo::SetBpm(double bpm) {
    if (!kTempoRange.Holds(bpm)) return false;
    bpm_ = bpm;
    return true;
}

void FixedTempo::Tap(double now, double t) {
    if (lastTap_ < 0.0 || now - lastTap_ > kTapGap || now < lastTap_) {
        taps_ = 1;
        firstTap_ = now;
        downbeat_ = t;
    } else {
        ++taps_;
        // Taps at 10.0, 10.5 and 11.0 make two intervals in one second: 60 * 2 / 1.0 = 120.
        SetBpm(60.0 * (taps_ - 1) / (now - firstTap_));
    }
    lastTap_ = now;
}

void FixedTempo::Follow(const HostBeat& beat, double t) {
    if (!SetBpm(beat.bpm) || !(beat.barPhase >= 0.0f && beat.barPhase < 1.0f)) return;
    // At 120 bpm, phase 0.25 heard at t = 10 puts the bar's start at 9.5.
    downbeat_ = t - beat.barPhase * kBeatsPerBar * 60.0 / bpm_;
}

HostBeat FixedTempo::BeatAt(double t) const {
    return HostBeat{static_cast<float>(bpm_), BarPhase(t - downbeat_, bpm_)};
}
