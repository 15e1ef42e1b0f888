#pragma once
// Music made up in the test: clicks, a small drum kit, or a groove that sounds
// like music (hats on the eighths, a syncopated kick, an off-beat bass, fills),
// on a known beat, with the imperfections of a real track (noise, swing, a
// silent or quiet intro, a break, a change of tempo), so a beat tracker can be
// checked against the true beat times.
#include <string>
#include <vector>

struct TrackSpec {
    enum class Sound { kClicks, kDrums, kGroove, kSilence, kNoise };
    Sound sound = Sound::kClicks;
    double bpm = 120.0;
    double seconds = 16.0;
    double intro = 0.0;         // silence before the first beat
    double swing = 0.0;         // clicks and drums: odd beats late by this fraction of a beat;
                                // groove: the off-beat eighths late by it (0.17: triplet swing)
    double quietIntro = 0.0;    // groove: the first seconds only hats and a bass 20 dB down
    bool fills = false;         // groove: a snare fill in the last beat of every fourth bar
    double bass = 1.0;          // groove: the off-beat bass's gain (5: the off-beats sound about as
                                // strong as the beats, a bass on the "and" as loud as the drums)
    double breakAt = -1.0;      // groove: from here for breakSeconds, only a held pad
    double breakSeconds = 0.0;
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

// A named kind of track ("clicks", "drums", "groove", "swing", "fills",
// "change", "quiet-intro", "break"), set on spec; false for an unknown name.
bool StyleByName(const std::string& name, TrackSpec& spec);

// 16-bit PCM mono WAV.
bool WriteWav(const std::string& path, const GeneratedTrack& track);
