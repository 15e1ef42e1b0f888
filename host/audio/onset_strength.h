#pragma once
// How strongly new sounds start, frame by frame: the onset strength that both
// beat trackers read. Each frame is the log-compressed rise of the spectrum in
// six bands from the bass drum to the cymbals, each band scaled by its own
// recent level so a quiet hi-hat counts beside a loud kick.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The bands, low to high: bass drum (30 to 150 Hz), bass, low mids (snare
// body), mids, presence (snare crack, claps), air (hats and cymbals).
enum OnsetBand : std::size_t { kBassDrumBand, kBassBand, kLowMidBand, kMidBand, kPresenceBand, kAirBand, kOnsetBands };
// The band where a snare stands apart: above the kick and the bass, below
// the hats.
constexpr OnsetBand kSnareBand = kMidBand;

// One band's strength, frame by frame, from what Feed hands out for all of them.
inline std::vector<float> BandOf(const std::vector<float>& bands, OnsetBand band) {
    std::vector<float> one(bands.size() / kOnsetBands);
    for (std::size_t i = 0; i < one.size(); ++i) one[i] = bands[i * kOnsetBands + band];
    return one;
}

class OnsetStrength {
public:
    OnsetStrength();
    OnsetStrength(const OnsetStrength&) = delete;
    OnsetStrength& operator=(const OnsetStrength&) = delete;
    ~OnsetStrength();

    // False with a message when the analysis cannot run at that rate (or at all).
    bool Start(int sampleRate, std::string* error);
    // Appends one strength per frame the samples complete and, when asked,
    // each band's share of it: kOnsetBands values a frame, in band order.
    void Feed(const float* samples, std::size_t count, std::vector<float>& strength,
              std::vector<float>* bands = nullptr);
    // Frames per second, and the time of frame i in the stream (where the
    // sound that frame reports sits: the middle of its window).
    double FrameRate() const;
    double FrameTime(std::size_t frame) const;
    // Seconds of audio fed so far.
    double Time() const;

private:
    struct Spectrum;
    std::unique_ptr<Spectrum> spectrum_;
};
