#pragma once
// How a train of beats agrees with the onsets heard: the tests that both the
// live tracker and the whole-track analysis apply to aubio's beats.
#include <cstddef>
#include <vector>

#include "host/audio/audio_events.h"

// Beats this close to an onset are on it: a little under a tenth of the beat
// period, never under 30 ms (aubio's own beat times scatter that much).
double OnsetWindow(double period);

// The median gap between consecutive times; 0 for fewer than two.
double MedianInterval(const double* times, std::size_t count);

// The onset nearest to t within window (onsets in time order), or nullptr.
const Onset* NearestOnset(const std::vector<Onset>& onsets, double t, double window);

// The fraction of beats that have an onset within the window.
float OnsetSupport(const double* beats, std::size_t count, const std::vector<Onset>& onsets,
                   double window);

// How strong the sounds halfway between beats are beside those on them (the
// median over the gaps): near 1 when aubio follows every other beat of the music.
float HalfwayRatio(const double* beats, std::size_t count, const std::vector<Onset>& onsets,
                   double window);

// aubio's beat period when its beats are every other one of the music: no
// faster than 100 BPM, so doubling it stays under 200.
bool MayBeHalfTempo(double period);
// Sounds halfway this strong (HalfwayRatio) are beats of their own.
constexpr float kHalfwayIsBeat = 0.5f;

// Least-squares line time = mean time + (index - mean index) * period through
// beats numbered by index.
struct BeatLine {
    double meanIndex = 0.0;
    double meanTime = 0.0;
    double period = 0.0;
    double rms = 0.0;  // seconds off the line
    double IndexAt(double t) const { return meanIndex + (t - meanTime) / period; }
    double TimeOf(double index) const { return meanTime + (index - meanIndex) * period; }
};
bool FitBeatLine(const long* indices, const double* times, std::size_t count, BeatLine& line);

// 0 to 1: how much a beat line is to be believed, from its onset support and
// how far its beats stray from it.
float LineConfidence(float support, const BeatLine& line);
