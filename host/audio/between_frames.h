#pragma once
// A series kept frame by frame (onset strength, its autocorrelation) read at
// a fractional frame: the beats of a tempo rarely fall on whole frames.
#include <cstddef>
#include <vector>

// Between the two neighbouring frames; the last frame as it is, and 0 before
// the first or past the last.
template <class T>
double BetweenFrames(const std::vector<T>& series, double at) {
    if (!(at >= 0.0)) return 0.0;
    const std::size_t i = static_cast<std::size_t>(at);
    if (i >= series.size()) return 0.0;
    if (i + 1 == series.size()) return series[i];
    const double f = at - static_cast<double>(i);
    return series[i] * (1.0 - f) + series[i + 1] * f;
}
