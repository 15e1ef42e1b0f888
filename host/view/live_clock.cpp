#include "host/view/live_clock.h"

#include <algorithm>
#include <cmath>

namespace {
// Wall-clock mode has no frame step of its own; a single step moves one 60 Hz frame.
constexpr double kWallStep = 1.0 / 60.0;
// Taps further apart than this start a new series.
constexpr double kTapGap = 2.0;
}  // namespace

void LiveClock::Rebase() {
    base_ = time();
    steps_ = 0;
}

void LiveClock::Advance(double wallSeconds) {
    const bool move = playing_ || stepPending_;
    const bool single = !playing_ && stepPending_;
    stepPending_ = false;
    if (!move) return;
    if (fps_ > 0.0) {
        ++steps_;
    } else {
        base_ += (single ? kWallStep : std::max(0.0, wallSeconds)) * speed_;
    }
}

void LiveClock::SetSpeed(double speed) {
    if (!(speed >= 0.0)) return;
    Rebase();
    speed_ = speed;
}

void LiveClock::SetBpm(double bpm) {
    if (bpm >= 20.0 && bpm <= 400.0) bpm_ = bpm;
}

void LiveClock::Tap(double now) {
    if (lastTap_ < 0.0 || now - lastTap_ > kTapGap || now < lastTap_) {
        taps_ = 1;
        firstTap_ = now;
        downbeat_ = time();
    } else {
        ++taps_;
        SetBpm(60.0 * (taps_ - 1) / (now - firstTap_));
    }
    lastTap_ = now;
}

void LiveClock::Follow(double bpm, double barPhase) {
    SetBpm(bpm);
    if (bpm_ != bpm || !(barPhase >= 0.0 && barPhase < 1.0)) return;
    downbeat_ = time() - barPhase * 4.0 * 60.0 / bpm_;
}

double LiveClock::BarPhase() const {
    const double bars = (time() - downbeat_) * bpm_ / 60.0 / 4.0;
    return bars - std::floor(bars);
}
