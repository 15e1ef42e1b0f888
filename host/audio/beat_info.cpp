/*
 * Reports music as heard even without a tempo, adding a beat only when there is one.
 */
#include "host/audio/beat_info.h"

HeardMusic HeardOf(const BeatInfo& info) {
    HeardMusic heard;
    heard.heard = true;
    if (info.hasTempo) heard.beat = HostBeat{info.bpm, info.barPhase};
    return heard;
}
