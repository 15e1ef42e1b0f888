#pragma once
// Music made up in the test: clicks or a small drum kit on a known beat, with
// the imperfections of a real track (noise, swing, a silent intro, a change of
// tempo), so a beat tracker can be checked against the true beat times.
#include <string>
#include <vector>

struct TrackSpec {
    enum class Sound { kClicks, kDrums, kSilence, kNoise };
    Sound sound = Sound::kClicks;
    double bpm = 120.0;
    double seconds = 16.0;
    double intro = 0.0;         // silence before the first beat
    double swing = 0.0;         // off-beats late by this fraction of a beat
    double noise = 0.0;         // white noise level under the music (1 = full scale)
    double changeAt = -1.0;     // from this time on, the tempo is changedBpm
    double changedBpm = 0.0;
    int rate = 44100;
};

struct GeneratedTrack {
    std::vector<float> samples;  // mono
    std::vector<double> beats;   // true beat times, seconds
    int rate = 44100;
};

GeneratedTrack GenerateTrack(const TrackSpec& spec);

// 16-bit PCM mono WAV.
bool WriteWav(const std::string& path, const GeneratedTrack& track);
