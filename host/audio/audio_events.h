#pragma once
// The beats and onsets aubio finds in a stream of mono samples, fed in blocks
// of any length at any sample rate.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// An onset: when a sound starts, and how strongly (the energy rise aubio saw).
struct Onset {
    double time;
    float strength;
};

class AudioEvents {
public:
    AudioEvents();
    AudioEvents(const AudioEvents&) = delete;
    AudioEvents& operator=(const AudioEvents&) = delete;
    ~AudioEvents();

    // False with a message when the analysis cannot run at that rate (or at all).
    bool Start(int sampleRate, std::string* error);
    // Appends the beats and onsets that the samples complete, each at its time
    // in the stream (seconds since the first sample).
    void Feed(const float* samples, std::size_t count, std::vector<double>& beats,
              std::vector<Onset>& onsets);
    // Seconds of audio fed so far.
    double Time() const;

private:
    struct Analysers;
    std::unique_ptr<Analysers> analysers_;
};
