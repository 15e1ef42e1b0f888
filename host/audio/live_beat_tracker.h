#pragma once
// The beat of music as it plays: fed mono samples as they arrive, it tells the
// tempo, the bar phase and its confidence at any moment of the stream. The
// tempo is held through silence and noise once found; the bar phase only ever
// moves forward while time does.
#include <cstddef>
#include <string>
#include <vector>

#include "host/audio/audio_events.h"
#include "host/audio/beat_evidence.h"
#include "host/audio/beat_info.h"

class LiveBeatTracker {
public:
    bool Start(int sampleRate, std::string* error);
    void Feed(const float* samples, std::size_t count);
    // Seconds of audio fed so far: the stream's "now".
    double Time() const { return events_.Time(); }
    // The beat at time t of the stream (normally Time(), or a little before).
    BeatInfo At(double t);
    // Makes the beat nearest to t the first of its bar.
    void Tap(double t);

private:
    void OnBeat(double beat);

    struct IndexedBeat {
        long index;
        double time;
    };

    AudioEvents events_;
    std::vector<double> newBeats_;
    std::vector<Onset> newOnsets_;
    // What the tracker has learnt of the music; a new start forgets it.
    struct Learnt {
        std::vector<double> beats;       // aubio's latest beats
        std::vector<Onset> onsets;       // the last seconds of onsets
        std::vector<IndexedBeat> line;   // the latest beats, numbered in beats of the music
        bool halfTempo = false;          // aubio hears every other beat
        float confidence = 0.0f;
        bool locked = false;             // a confident line was found
        BeatLine held;                   // the last confident line
        double downbeat = 0.0;           // the index that starts a bar
        double lastTime = -1.0;          // the previous moment asked for
        double lastIndex = 0.0;          // and its beat index
    } m_;
};
