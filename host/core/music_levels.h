#pragma once
// How loud the music is, overall and in three bands, and how sharply it
// hits, measured every few milliseconds of sound as it plays: what the music
// gives a control to follow. Each level is 0 to 1 against the music's own
// recent peak, so a quiet track moves a control as far as a loud one.
#include <array>
#include <cstddef>
#include <vector>

// The levels, in the order every table of them uses.
enum class Level : std::size_t { kLoudness, kBass, kMid, kTreble, kHits, kCount };
constexpr std::size_t kLevelCount = static_cast<std::size_t>(Level::kCount);
using LevelValues = std::array<float, kLevelCount>;

class MusicLevels {
public:
    // One measurement per this much sound: far finer than a frame, so a
    // front end at any frame rate reads the same values at the same time.
    static constexpr double kHopSeconds = 0.005;

    void Start(int sampleRate);
    // Appends the levels of each measurement the samples complete.
    void Feed(const float* samples, std::size_t count, std::vector<LevelValues>& hops);
    // The latest measurement, and how much sound each one spans (whole samples: about kHopSeconds).
    const LevelValues& latest() const { return latest_; }
    double hopSeconds() const { return rate_ > 0 ? static_cast<double>(hop_) / rate_ : kHopSeconds; }

private:
    // A second-order filter section (RBJ's cookbook forms).
    struct Biquad {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        float Run(float x);
    };
    static Biquad LowPass(double hz, double rate);
    static Biquad HighPass(double hz, double rate);
    void Measure();

    static constexpr std::size_t kBands = 4;  // all, bass, mid, treble
    int rate_ = 0;
    std::size_t hop_ = 0, inHop_ = 0;
    Biquad bassLow_[2], midHigh_[2], midLow_[2], trebleHigh_[2];
    std::array<double, kBands> sum_{};      // squares in the hop so far
    std::array<float, kBands> envelope_{};  // mean square, followed fast up, slower down
    std::array<float, kBands> peakDb_{};    // the running peak each level is measured against
    float fluxMean_ = 0.0f;                 // the usual rise, to tell a hit from it
    std::array<float, kBands> lastDb_{};
    double sinceHit_ = 1e9;                 // seconds
    LevelValues latest_{};
};
