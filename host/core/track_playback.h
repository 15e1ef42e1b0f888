#pragma once
// A decoded track played into the show core in step with a front end's clock:
// by time t it has handed over exactly the sound that plays by t (paused, it
// hands nothing more; faster, it plays faster), and past the track's end,
// silence that holds the beat.
#include <cstddef>
#include <vector>

class ShowCore;

class TrackPlayback {
public:
    TrackPlayback() = default;
    TrackPlayback(std::vector<float> samples, int sampleRate)
        : samples_(std::move(samples)), rate_(sampleRate) {}
    // Hands the core what plays from the last call up to time t.
    void PlayTo(double t, ShowCore& core);
    const std::vector<float>& samples() const { return samples_; }
    int rate() const { return rate_; }
    double seconds() const { return rate_ > 0 ? static_cast<double>(samples_.size()) / rate_ : 0.0; }

private:
    std::vector<float> samples_;
    int rate_ = 0;
    std::size_t played_ = 0;  // samples of the track (and silence after it) handed over so far
};
