#pragma once
// How strongly new sounds start, frame by frame: the onset strength that both
// beat trackers read. Each frame is the log-compressed rise of the spectrum in
// six bands from the bass drum to the cymbals, each band scaled by its own
// recent level so a quiet hi-hat counts beside a loud kick.
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The bands, low to high: bass drum (30 to 150 Hz), bass, low mids (snare
// body), mids, presence (snare crack, claps), air (hats and cymbals).
enum OnsetBand : std::size_t { kBassDrumBand, kBassBand, kLowMidBand, kMidBand, kPresenceBand, kAirBand, kOnsetBands };
// How much of a frame's onset is a snare: a rise in the mids (its body) and
// in the presence band (its crack) at once. A bass note rises in the mids
// alone and a hi-hat in the presence band alone.
inline float SnareOf(const float* frameBands) {
    return std::sqrt(frameBands[kMidBand] * frameBands[kPresenceBand]);
}

// SnareOf each frame of what Feed hands out for the bands.
inline std::vector<float> SnareOf(const std::vector<float>& bands) {
    std::vector<float> snare(bands.size() / kOnsetBands);
    for (std::size_t i = 0; i < snare.size(); ++i) snare[i] = SnareOf(bands.data() + i * kOnsetBands);
    return snare;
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
