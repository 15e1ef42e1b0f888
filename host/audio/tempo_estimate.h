#pragma once
// The tempo of a stretch of onset strength: the periodicity of the strength
// (its autocorrelation), weighed by a prior over the tempos listeners tap, so
// that the choice between a tempo, its half and its double is settled by the
// evidence where there is some and by the prior where there is none.
// Tempos are looked for in kTempoSearchRange (host/core/tempo_range.h).
#include <cstddef>
#include <vector>

// Listeners tap near this tempo when a rhythm allows several; the width is in
// octaves (one standard deviation of log2 of the tempo).
struct TempoPrior {
    double bpm = 140.0;
    double octaves = 0.9;
};

struct TempoEstimate {
    double period = 0.0;      // frames per beat; 0 when nothing periodic was heard
    double bpm = 0.0;
    float periodicity = 0.0f;  // autocorrelation at the period, 0 to 1
    float margin = 0.0f;       // how far the chosen tempo beats its rivals, 0 to 1
    float confidence = 0.0f;   // 0 to 1; kTempoConfident and above is to be believed: a tempo
                               // that stands out from its rivals, whose beat and bar the music repeats
    // The same, but for the pulse whichever octave of it is counted: the
    // tempo, its half and its double are one pulse heard at three levels,
    // and only tempos of other pulses are rivals. At least confidence.
    float pulseConfidence = 0.0f;
    // Where the music does not settle between the tempo and its half or
    // double, the level it may as well be, as a ratio to bpm (0.5 or 2); 0
    // where it settles it.
    double otherLevel = 0.0;
};

constexpr float kTempoConfident = 0.5f;

// What count frames of onset strength say of their tempo before any prior:
// how periodic the strength is at each lag, and the snare's strength alone
// (when given; it can settle a tempo against its half or double). Heard once,
// a stretch can be weighed under several priors.
class TempoEvidence {
public:
    TempoEvidence(const float* strength, const float* snare, std::size_t count, double frameRate);
    TempoEstimate Weigh(const TempoPrior& prior = TempoPrior()) const;

private:
    struct Candidate {
        double bpm, period, evidence;
        double halved;  // the evidence with the periodicity at half the beat as well
    };
    std::size_t count_;
    double frameRate_;
    std::vector<double> smoothed_;      // the strength, smoothed
    double level_ = 0.0;                // its mean
    std::vector<double> periodicity_;   // its autocorrelation; empty: nothing periodic
    std::vector<double> snare_;         // the snare's; empty: none, or it never moves
    std::vector<Candidate> grid_;
};

// The tempo of count frames of onset strength, weighed under one prior.
TempoEstimate EstimateTempo(const float* strength, const float* snare, std::size_t count,
                            double frameRate, const TempoPrior& prior = TempoPrior());
