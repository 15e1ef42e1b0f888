#include "host/core/live_music.h"

#include <algorithm>

namespace {
// Fed in blocks of about 10 ms at 44.1 kHz: the tracker hears each beat as
// soon as the frame that plays it.
constexpr std::size_t kBlock = 441;
}  // namespace

bool LiveMusic::Start(int sampleRate, std::string* error) {
    latest_ = BeatInfo();
    heardAt_ = -1.0;
    return tracker_.Start(sampleRate, error);
}

void LiveMusic::Hear(const float* samples, std::size_t count, double endTime) {
    for (std::size_t at = 0; at < count; at += kBlock)
        tracker_.Feed(samples + at, std::min(kBlock, count - at));
    latest_ = tracker_.At(tracker_.Time());
    heardAt_ = endTime;
}

HeardMusic LiveMusic::At(double t) const {
    if (heardAt_ < 0.0 || t - heardAt_ >= kSilentSeconds) return {};
    BeatInfo now = latest_;
    // The sound was heard a little before this frame: the bar goes on meanwhile.
    if (now.hasTempo && t > heardAt_)
        now.barPhase = BarPhaseOfBars(now.barPhase + BarsIn(t - heardAt_, now.bpm));
    return HeardOf(now);
}

double LiveMusic::SinceBeat(double t) const {
    if (latest_.lastBeat < 0.0) return -1.0;
    return tracker_.Time() - latest_.lastBeat + std::max(0.0, t - heardAt_);
}
