#pragma once
// The beats of a whole track, known in advance: each beat on the sound it
// falls on, so a frame's beat comes at its true time, without the live delay.
#include <cstddef>
#include <string>
#include <vector>

#include "host/audio/audio_events.h"
#include "host/audio/beat_info.h"

class BeatMap {
public:
    // From aubio's beats and the onsets of the whole track (both in time order).
    static BeatMap Build(const std::vector<double>& aubioBeats, const std::vector<Onset>& onsets);
    // Analyses mono samples at that rate; false with a message when aubio cannot run.
    static bool Analyse(const std::vector<float>& samples, int sampleRate, BeatMap& map,
                        std::string* error);

    // The beat at time t: none before the first confident beat, the last
    // tempo held after the last beat.
    BeatInfo At(double t) const;
    // Beat times from the first confident beat on; it starts bar one.
    const std::vector<double>& beats() const { return times_; }
    bool empty() const { return times_.size() < 2; }
    // The tempo of the track (the median beat gap) and the mean confidence.
    float Tempo() const;
    float Confidence() const;

private:
    // The tempo around beat i, from the beats on either side of it.
    double PeriodNear(std::size_t i) const;

    std::vector<double> times_;
    std::vector<float> confidence_;
};
