#pragma once
// The beat of music as it plays: fed mono samples as they arrive, it tells the
// tempo, the bar phase and its confidence at any moment of the stream.
//
// Every tenth of a second it listens to the last seconds: the tempo heard
// there (the same estimator as the whole-track map), and where the beats of
// the held tempo fall, by the same dynamic programme as the whole-track map
// run over just those seconds (a causal Ellis tracker). It steers a running
// beat towards them. What it does with each listen depends on its state:
//
//   listening   no beat; a listen sure of a pulse makes it tentative
//   tentative   a pulse heard once; heard again, the beat locks to it
//   locked      the held pulse is heard: its tempo and phase are followed
//   holding     nothing sure is heard (a break, silence, noise): the beat
//               runs on, nudged where the held pulse is still heard
//   relocking   another pulse is heard: once it lasts, it is the new beat
//
// A pulse is a tempo up to its half and double: the three are the same beats
// counted at three levels, and any of them keeps the beats on the beat. At
// lock the level is the prior's pick (the tempos listeners tap) unless the
// music settles it; later music that settles it the other way moves it,
// without moving a beat, since a level's beats are all beats of the others.
// While a beat is held, its bar phase only moves forward while time does.
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "host/audio/beat_info.h"
#include "host/audio/onset_strength.h"
#include "host/audio/tempo_estimate.h"

class LiveBeatTracker {
public:
    enum class State { kListening, kTentative, kLocked, kHolding, kRelocking };

    bool Start(int sampleRate, std::string* error);
    void Feed(const float* samples, std::size_t count);
    // Seconds of audio fed so far: the stream's "now".
    double Time() const { return onsets_.Time(); }
    // The beat at time t of the stream (normally Time(), or a little before).
    BeatInfo At(double t);
    // Makes the beat nearest to t the first of its bar.
    void Tap(double t);
    State state() const { return m_.state; }

private:
    // Beat number as a line through time: beat meanIndex falls at meanTime.
    struct BeatLine {
        double meanIndex = 0.0;
        double meanTime = 0.0;
        double period = 0.0;  // seconds
        double IndexAt(double t) const { return meanIndex + (t - meanTime) / period; }
        double TimeOf(double index) const { return meanTime + (index - meanIndex) * period; }
    };
    // Where the beats of a period fall on the last seconds heard.
    struct HeardBeats {
        bool found = false;    // two beats or more fit in what is heard
        double time = 0.0;     // the latest beat placed, in stream seconds
        double half = 0.0;     // the half-beat before it, where it sounds strongest
        bool alike = false;    // the half-beats sound about as strong as the beats
    };
    // A value heard in place of the held one, and in how many listens in a row.
    struct Rival {
        double value = 0.0;
        int heard = 0;
        template <class Same>
        int Hear(double v, Same same) {
            heard = heard > 0 && same(value) ? heard + 1 : 1;
            value = v;
            return heard;
        }
    };

    void Listen();
    void Follow(const TempoEstimate& heard, bool pulseSure, bool levelSure);
    // Locks to the tempo heard: a new beat, numbered on from the running one
    // where there is one.
    void LockTo(const TempoEstimate& heard, bool levelSure);
    // How far what was heard moves the running beat: not at all; towards
    // beats near it; or to another phase, once that has lasted.
    enum class Steering { kHold, kNudge, kFollow };
    void Steer(double period, Steering how);
    HeardBeats BeatsOf(double period) const;
    // The beat to steer towards: within two bars of the music's first sound,
    // on its grid; where the half-beats sound as strong as the beats, the
    // first sound says which they are (in time while recent, then counted in
    // beats), or else the running beat's side stays.
    double Chosen(const HeardBeats& beats, double period) const;
    void HearStarts();
    // A beat is running: locked, holding or relocking.
    bool Beating() const { return m_.state != State::kListening && m_.state != State::kTentative; }

    OnsetStrength onsets_;
    int sampleRate_ = 0;
    std::vector<float> fresh_;       // each Feed's new frames, kept to spare the audio thread allocations
    std::vector<float> freshBands_;  // and their bands
    // The latest samples, enough to take the level of each new frame; sample
    // recent_[0] is sample recentFirst_ of the stream.
    std::vector<float> recent_;
    std::size_t recentFirst_ = 0;

    // What the tracker has learnt of the music; a new start forgets it.
    struct Learnt {
        std::vector<float> strength;     // the last seconds of onset strength
        std::vector<float> snare;        // and of a snare alone
        std::vector<float> levels;       // and the loudness of the same frames
        std::size_t firstFrame = 0;      // the stream frame of strength[0]
        std::size_t sinceListened = 0;   // frames since the last Listen
        float confidence = 0.0f;
        State state = State::kListening;
        BeatLine held;                   // the running beat, once locked
        bool levelSure = false;          // the music settled its level
        double otherLevel = 0.0;         // else the level it may as well be, as a ratio to held
        Rival candidate;                 // the pulse heard while tentative or relocking, BPM
        Rival level;                     // the other level, settled by the music
        Rival phase;                     // a different phase, in beats from the running one
        int phaseHeld = 0;               // listens that heard the held pulse on the running phase
        double started = -1.0;           // when the music last started after silence; <0: not heard
        double startIndex = std::numeric_limits<double>::quiet_NaN();  // and its beat index; NaN: not counted
        double heardUntil = -1.0;        // the newest frame's time at the last listen
        double downbeat = 0.0;           // the index that starts a bar
        double lastTime = -1.0;          // the previous moment asked for
        double lastIndex = 0.0;          // and its beat index
    } m_;
};
