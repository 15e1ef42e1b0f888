/*
 * Turns a tracker's reading into what the beat source takes and what a user reads.
 */
#include "host/audio/beat_info.h"

#include <cstdio>

HeardMusic HeardOf(const BeatInfo& info) {
    HeardMusic heard;
    heard.heard = true;
    // With no tempo found, beat keeps its default.
    if (info.hasTempo) heard.beat = HostBeat{info.bpm, info.barPhase};
    return heard;
}

std::string TempoText(const BeatInfo& info) {
    char text[48];
    if (info.otherBpm > 0.0f)
        std::snprintf(text, sizeof text, "%.1f BPM (or %.1f)", info.bpm, info.otherBpm);
    else
        std::snprintf(text, sizeof text, "%.1f BPM", info.bpm);
    return text;
}
