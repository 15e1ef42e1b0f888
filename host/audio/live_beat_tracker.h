#pragma once
// The beat of music as it plays: fed mono samples as they arrive, it tells the
// tempo, the bar phase and its confidence at any moment of the stream. Every
// tenth of a second it hears the tempo of the last few seconds (the same
// estimator as the whole-track map) and where the beats of that tempo fall
// best on the onsets heard, and it steers its running beat towards them.
// Where the beats and the half-beats sound alike, the first sound of the
// music (or of music starting again after a stop) says which are the beats,
// and they stay so while the two do. The
// tempo is held through silence, noise and breaks once found, and through
// music heard at its half or double. Music that clearly goes on at another
// tempo, for twice as long as the tracker hears at once, lets it go: no
// beat then, and the next sure tempo starts a new one (a tapped downbeat is
// forgotten with the old). While a beat is held, its bar phase only ever
// moves forward while time does.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "host/audio/beat_info.h"
#include "host/audio/onset_strength.h"

class LiveBeatTracker {
public:
    bool Start(int sampleRate, std::string* error);
    void Feed(const float* samples, std::size_t count);
    // Seconds of audio fed so far: the stream's "now".
    double Time() const { return onsets_.Time(); }
    // The beat at time t of the stream (normally Time(), or a little before).
    BeatInfo At(double t);
    // Makes the beat nearest to t the first of its bar.
    void Tap(double t);

private:
    void Listen();
    // When the music heard last started, in stream seconds: its first sound
    // within 40 dB of the loudest of the last seconds, after half a second of
    // silence or nothing but silence since the stream's start; none where it
    // was playing before the stretch heard began, or all is silent.
    std::optional<double> MusicStarted() const;

    // Where beats of a period (frames) fall best on the newest `beats` beats
    // of a salience, and their half-beats.
    struct Phase {
        double bestOffset = 0.0, bestScore = -1.0;  // frames back from the newest, and how well
        double meanScore = 0.0;                     // over every offset
        double halfOffset = 0.0, halfScore = -1.0;  // the half-beats, where strongest within a tenth of a beat
        // The beats stand out from their half-beats by no more than the
        // first sound decides at.
        bool HalvesAlike() const;
    };
    static Phase WeighPhase(const std::vector<float>& salience, double period, int beats);

    // Beat number as a line through time: beat meanIndex falls at meanTime.
    struct BeatLine {
        double meanIndex = 0.0;
        double meanTime = 0.0;
        double period = 0.0;
        double IndexAt(double t) const { return meanIndex + (t - meanTime) / period; }
        double TimeOf(double index) const { return meanTime + (index - meanIndex) * period; }
    };

    OnsetStrength onsets_;
    int sampleRate_ = 0;
    std::vector<float> fresh_;
    std::vector<float> freshBands_;
    // The latest samples, enough to take the level of each new frame; sample
    // recent_[0] is sample recentFirst_ of the stream.
    std::vector<float> recent_;
    std::size_t recentFirst_ = 0;
    // A value heard in place of the held one (a tempo, a phase), and in how
    // many listens in a row.
    struct Rival {
        double value = 0.0;
        int heard = 0;
        // Hears v once more: in a row when same(the last rival) says it is the same.
        template <class Same>
        int Hear(double v, Same same) {
            heard = heard > 0 && same(value) ? heard + 1 : 1;
            value = v;
            return heard;
        }
    };

    // The beat held and what may yet move it; letting a tempo go forgets it.
    struct Beat {
        bool locked = false;             // a confident tempo was found
        bool phaseBySound = false;       // its phase was the first sound's: the beats and half-beats sound alike
        double started = 0.0;            // when the music last started again after a stop
        bool restarted = false;          // and its first sound is yet to choose
        BeatLine held;                   // the running beat
        Rival rivalTempo;                // a different tempo heard lately, BPM (before a lock: the one to lock to)
        Rival rivalPhase;                // a different phase, in beats from the running one
        Rival elsewhere;                 // clearly periodic music at another tempo, sure or not
        double downbeat = 0.0;           // the index that starts a bar
        double lastTime = -1.0;          // the previous moment asked for
        double lastIndex = 0.0;          // and its beat index
    };

    // What the tracker has learnt of the music; a new start forgets it.
    struct Learnt {
        std::vector<float> strength;     // the last seconds of onset strength
        std::vector<float> snare;        // and of a snare alone
        std::vector<float> levels;       // and the loudness of the same frames
        std::size_t firstFrame = 0;      // the stream frame of strength[0]
        std::size_t sinceListened = 0;   // frames since the last Listen
        double heardUntil = -1.0;        // the time of the newest frame at the last Listen
        float confidence = 0.0f;
        Beat beat;
    } m_;
};
