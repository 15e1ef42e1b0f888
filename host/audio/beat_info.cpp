#include "host/audio/beat_info.h"

HostBeat HostBeatFor(const BeatInfo& info, float fixedBpm, bool firstFrame) {
    if (info.hasTempo) return {info.bpm, info.barPhase};
    // Far below a quarter of the bar, so the first beat found starts bar one
    // without a beat being counted on the way.
    constexpr float kWaitingPhase = 0.001f;
    return {fixedBpm, firstFrame ? 0.0f : kWaitingPhase};
}
