#include "host/core/beat_source.h"

#include <cmath>

#include "host/core/tempo_range.h"

namespace {
// What a tempo given by hand or heard may be.
constexpr double kSlowestTempo = kTempoRange.slowest;
constexpr double kFastestTempo = kTempoRange.fastest;
// Taps further apart than this start a new series.
constexpr double kTapGap = 2.0;
}  // namespace

bool FixedTempo::SetBpm(double bpm) {
    if (!(bpm >= kSlowestTempo && bpm <= kFastestTempo)) return false;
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
        SetBpm(60.0 * (taps_ - 1) / (now - firstTap_));
    }
    lastTap_ = now;
}

void FixedTempo::Follow(const HostBeat& beat, double t) {
    if (!SetBpm(beat.bpm) || !(beat.barPhase >= 0.0f && beat.barPhase < 1.0f)) return;
    downbeat_ = t - beat.barPhase * kBeatsPerBar * 60.0 / bpm_;
}

HostBeat FixedTempo::BeatAt(double t) const {
    return HostBeat{static_cast<float>(bpm_), BarPhase(t - downbeat_, bpm_)};
}

std::optional<HostBeat> MusicBeat::At(double t) {
    const HeardMusic heard = listener_(t);
    const bool first = !asked_;
    asked_ = true;
    const std::optional<HostBeat> fixed = fallback_->At(t);
    if (!heard.heard) return fixed;
    if (heard.beat) return heard.beat;
    if (!fixed) return std::nullopt;
    return WaitingBeat(fixed->bpm, first);
}
