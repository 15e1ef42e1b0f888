#pragma once
// What a beat tracker tells a front end about one moment of the music, and
// that moment as the music kind of beat source hears it.
#include <string>

#include "host/core/beat_source.h"
#include "host/core/host_beat.h"

struct BeatInfo {
    bool hasTempo = false;    // a confident tempo was found: bpm and barPhase are the music's
    float bpm = 0.0f;         // held through silence and noise once found
    float otherBpm = 0.0f;    // where the music has not settled bpm against its half or double, that
                              // half or double: the level is a guess between the two; else 0
    float barPhase = 0.0f;    // [0, 1); bars of four from the first confident beat
    float confidence = 0.0f;  // 0 to 1, how well the latest beats agree with the sounds heard
    double lastBeat = -1.0;   // time of the latest beat at or before the moment; -1 before any
};

// The tempo as a user reads it: "126.0 BPM", or "126.0 BPM (or 63.0)" where
// the level is a guess between the two.
std::string TempoText(const BeatInfo& info);

// Heard, with the music's tempo and bar once one is found (MusicBeat decides
// what is sent before that).
HeardMusic HeardOf(const BeatInfo& info);
