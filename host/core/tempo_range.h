#pragma once
// The tempos the host tools deal in, in beats a minute, in one place: what a
// tempo given by hand may be (the fixed tempo's SetBpm, fxhost's --bpm), and
// the named bands inside it where one use must differ (the tempo estimator's
// search, OBS's slider). Every one lies inside what the plug-in accepts from
// any host, above 1 and below 1000 BPM (fx::AcceptsTempo): that is the
// plug-in's promise to every FFGL host, so it stays with the plug-in, and the
// checks below hold these ranges to it.
#include <cstdio>
#include <string>

#include "framework/beat_tracker.h"

struct TempoRange {
    double slowest;
    double fastest;

    constexpr bool Holds(double bpm) const { return bpm >= slowest && bpm <= fastest; }
    constexpr bool Within(const TempoRange& outer) const {
        return slowest >= outer.slowest && fastest <= outer.fastest;
    }
    // "20 to 400 BPM", for messages and labels.
    std::string Text() const {
        char text[64];
        std::snprintf(text, sizeof text, "%g to %g BPM", slowest, fastest);
        return text;
    }
};

// A tempo typed, tapped, given on the command line or followed from a host:
// from the slowest music counted in half time to drum and bass counted double.
inline constexpr TempoRange kTempoRange{20.0, 400.0};

// The band the tempo estimator searches, narrower on purpose. It is more than
// an octave wide, so every tempo of kTempoRange has its half, double or
// quadruple in it: the same pulse counted at another level, which the
// estimator's prior and evidence choose between. And its slowest tempo sets
// how long a stretch must be heard (two of its beats) and how many lags are
// compared (four of its beats): a lower floor would cost listening time and
// work for tempos that are heard, at their double, already.
inline constexpr TempoRange kTempoSearchRange{50.0, 220.0};

// OBS's tempo slider: kTempoRange with 0 below it, meaning "no tempo" (the
// effect keeps its own clock), since OBS saves a number, never an empty one.
// A slider is one stretch, so the values between 0 and the slowest tempo are
// on it too; they mean no tempo as well (kTempoRange.Holds decides).
inline constexpr double kNoTempo = 0.0;
inline constexpr TempoRange kTempoSliderRange{kNoTempo, kTempoRange.fastest};

static_assert(kTempoSearchRange.Within(kTempoRange), "the estimator searches tempos one may give");
static_assert(kTempoSearchRange.fastest >= 2.0 * kTempoSearchRange.slowest,
              "an octave at least: every given tempo is in the search band at some level");
static_assert(fx::AcceptsTempo(static_cast<float>(kTempoRange.slowest)) &&
                  fx::AcceptsTempo(static_cast<float>(kTempoRange.fastest)),
              "the plug-in accepts every tempo the host tools send");
