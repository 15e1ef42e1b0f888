/*
 * Measures how well a train of beat times agrees with detected onsets and with a constant tempo.
 * One nearest-onset search underlies both the support fraction and the halfway ratio, while the
 * line fit supplies the period and scatter that turn support into a confidence. Nothing is kept
 * between calls.
 */
#include "host/audio/beat_evidence.h"

#include <algorithm>
#include <cmath>

// The 30 ms floor rules for periods under 0.375 s; at 0.5 s the window is 40 ms.
double OnsetWindow(double period) { return std::max(0.03, 0.08 * period); }

double MedianInterval(const double* times, std::size_t count) {
    if (count < 2) return 0.0;
    std::vector<double> gaps;
    for (std::size_t i = 1; i < count; ++i) gaps.push_back(times[i] - times[i - 1]);
    // An even number of gaps gives the upper middle one: 0.4, 0.5, 0.6 and 0.7 give 0.6.
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    return gaps[gaps.size() / 2];
}

const Onset* NearestOnset(const std::vector<Onset>& onsets, double t, double window) {
    auto after = std::lower_bound(onsets.begin(), onsets.end(), t,
                                  [](const Onset& o, double time) { return o.time < time; });
    const Onset* best = nullptr;
    if (after != onsets.end() && after->time - t <= window) best = &*after;
    if (after != onsets.begin()) {
        const Onset& before = *(after - 1);
        // Only the onsets either side of t can be nearest; on a tie the later one stays.
        if (t - before.time <= window && (!best || t - before.time < best->time - t)) best = &before;
    }
    return best;
}

float OnsetSupport(const double* beats, std::size_t count, const std::vector<Onset>& onsets,
                   double window) {
    if (count == 0) return 0.0f;
    std::size_t heard = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (NearestOnset(onsets, beats[i], window)) ++heard;
    return static_cast<float>(heard) / static_cast<float>(count);
}

float HalfwayRatio(const double* beats, std::size_t count, const std::vector<Onset>& onsets,
                   double window) {
    std::vector<float> ratios;
    for (std::size_t i = 1; i < count; ++i) {
        const Onset* on = NearestOnset(onsets, beats[i], window);
        // A gap whose closing beat has no sound is skipped, which also avoids dividing by zero.
        if (!on || !(on->strength > 0.0f)) continue;
        const Onset* half = NearestOnset(onsets, 0.5 * (beats[i - 1] + beats[i]), window);
        // Silence halfway counts as 0 and pulls the median down.
        ratios.push_back(half ? half->strength / on->strength : 0.0f);
    }
    if (ratios.empty()) return 0.0f;
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    return ratios[ratios.size() / 2];
}

bool MayBeHalfTempo(double period) { return period >= 0.6; }

bool FitBeatLine(const long* indices, const double* times, std::size_t count, BeatLine& line) {
    if (count < 2) return false;
    double mi = 0.0, mt = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        mi += static_cast<double>(indices[i]);
        mt += times[i];
    }
    mi /= static_cast<double>(count);
    mt /= static_cast<double>(count);
    double sii = 0.0, sit = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double di = static_cast<double>(indices[i]) - mi;
        sii += di * di;
        sit += di * (times[i] - mt);
    }
    // Fails, leaving line untouched, when the indices are all equal or the times do not rise with
    // them.
    if (!(sii > 0.0) || !(sit > 0.0)) return false;
    line.meanIndex = mi;
    // TimeOf below reads these three, so they must be set before the scatter is measured.
    line.meanTime = mt;
    line.period = sit / sii;
    double squares = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double off = times[i] - line.TimeOf(static_cast<double>(indices[i]));
        squares += off * off;
    }
    line.rms = std::sqrt(squares / static_cast<double>(count));
    return std::isfinite(line.period);
}

float LineConfidence(float support, const BeatLine& line) {
    // Beats that stray by 6 % of a period on average are no beat at all; a
    // little swing (a few per cent) costs a little.
    const double steadiness = 1.0 - line.rms / (0.06 * line.period);
    return support * static_cast<float>(std::clamp(steadiness, 0.0, 1.0));
}
