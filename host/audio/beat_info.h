#pragma once
// What a beat tracker tells a front end about one moment of the music, and
// the two values of the host's beat call (code 38) made from it.
#include "host/core/host_beat.h"

struct BeatInfo {
    bool hasTempo = false;    // a confident tempo was found: bpm and barPhase are the music's
    float bpm = 0.0f;         // held through silence and noise once found
    float barPhase = 0.0f;    // [0, 1); bars of four from the first confident beat
    float confidence = 0.0f;  // 0 to 1, how well the latest beats agree with the sounds heard
    double lastBeat = -1.0;   // time of the latest beat at or before the moment; -1 before any
};

// The tempo an effect runs at until a host sends one.
constexpr float kEffectDefaultTempo = 120.0f;

// The beat call for one frame. With a tempo: the music's. Before one is found:
// the fixed tempo, and a bar that waits at its start (moved once, on the
// second frame, so the effect follows it instead of running its own clock and
// kicking on beats nobody played).
HostBeat HostBeatFor(const BeatInfo& info, float fixedBpm, bool firstFrame);
