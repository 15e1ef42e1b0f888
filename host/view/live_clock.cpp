#include "host/view/live_clock.h"

#include <algorithm>

namespace {
// Wall-clock mode has no frame step of its own; a single step moves one 60 Hz frame.
constexpr double kWallStep = 1.0 / 60.0;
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
