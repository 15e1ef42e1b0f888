/*
 * Derives a beat position from the tempo until the host's bar phase first changes, and from then
 * on from that phase and a count of its bars. SetHostBeat only stores values; Update compares the
 * stored phase with the previous frame's, so it must run once per frame.
 */
#include "framework/beat_tracker.h"

#include <cmath>

namespace fx {

void BeatTracker::SetHostBeat(float tempo, float barPhase) {
    if (std::isfinite(tempo) && AcceptsTempo(tempo)) tempo_ = tempo;
    if (std::isfinite(barPhase)) {
        float phase = barPhase - std::floor(barPhase);
        // A tiny negative phase can round up to exactly 1.
        if (phase >= 1.0f) phase = 0.0f;
        hostBarPhase_ = phase;
    }
}

BeatState BeatTracker::Update(double step) {
    const float p = hostBarPhase_;
    const float q = lastBarPhase_;
    if (p != q && q >= 0.0f) {
        // A drop from 0.98 to 0.02 counts a bar; a small step back from 0.50 to 0.48 does not.
        if (q > p + 0.5f) barCount_ += 1.0;  // the host's bar wrapped
        followHost_ = true;
    }

    double beatPos;
    if (followHost_) {
        beatPos = 4.0 * barCount_ + 4.0 * static_cast<double>(p);
    } else {
        // At tempo 120, a step of 0.5 seconds adds one beat.
        freeBeat_ += static_cast<double>(tempo_) * step / 60.0;
        beatPos = freeBeat_;
    }

    BeatState state{};
    state.beatPos = beatPos;
    state.barPhase = static_cast<float>(beatPos / 4.0 - std::floor(beatPos / 4.0));
    if (lastBeatPos_ >= 0.0) {
        // Testing for a difference, not an increase, also flags a jump backwards.
        state.newBeat = std::floor(beatPos) != std::floor(lastBeatPos_);
        state.newBar = std::floor(lastBeatPos_ / 4.0) != std::floor(beatPos / 4.0);
    }
    lastBarPhase_ = p;
    lastBeatPos_ = beatPos;
    return state;
}

}  // namespace fx
