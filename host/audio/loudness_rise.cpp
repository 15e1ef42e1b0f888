#include "host/audio/loudness_rise.h"

#include <algorithm>
#include <cmath>

namespace {

// The level of a frame is the RMS over this long a span around it: about two
// onset frames, short enough to keep a sixteenth's rest apart from its notes.
constexpr double kLevelSpan = 0.0116;
// The level before a frame is the mean over this span before it, stopping
// short of the frame so the frame's own attack (smeared by the span) is not
// counted as "before".
constexpr double kBeforeFrom = 0.070;
constexpr double kBeforeTo = 0.017;
// And after it: from the attack's first full level to about a sixteenth at
// 230 BPM, so a short note's whole body counts but the next note does not.
constexpr double kAfterFrom = 0.012;
constexpr double kAfterTo = 0.064;

}  // namespace

std::vector<float> LoudnessRise(const std::vector<float>& samples, int sampleRate, std::size_t frames,
                                double frameRate, double firstTime) {
    std::vector<float> rise(frames, 0.0f);
    if (frames == 0 || samples.empty() || sampleRate <= 0 || !(frameRate > 0.0)) return rise;
    // Running sums of squares, so each frame's level is two look-ups.
    std::vector<double> energy(samples.size() + 1, 0.0);
    for (std::size_t k = 0; k < samples.size(); ++k)
        energy[k + 1] = energy[k] + static_cast<double>(samples[k]) * samples[k];
    const long count = static_cast<long>(samples.size());
    const long half = std::max(1L, std::lround(0.5 * kLevelSpan * sampleRate));
    // Running sums of the levels, frame by frame.
    std::vector<double> levels(frames + 1, 0.0);
    for (std::size_t i = 0; i < frames; ++i) {
        const long centre = std::lround((firstTime + static_cast<double>(i) / frameRate) * sampleRate);
        const long from = std::clamp(centre - half, 0L, count), to = std::clamp(centre + half, 0L, count);
        const double level = to > from ? std::sqrt((energy[to] - energy[from]) / static_cast<double>(to - from)) : 0.0;
        levels[i + 1] = levels[i] + level;
    }
    const long n = static_cast<long>(frames);
    auto meanLevel = [&](long first, long last) {
        first = std::max(first, 0L);
        last = std::min(last, n - 1);
        if (last < first) return 0.0;
        return (levels[last + 1] - levels[first]) / static_cast<double>(last - first + 1);
    };
    const long beforeFrom = std::lround(kBeforeFrom * frameRate), beforeTo = std::lround(kBeforeTo * frameRate);
    const long afterFrom = std::lround(kAfterFrom * frameRate), afterTo = std::lround(kAfterTo * frameRate);
    for (long i = 0; i < n; ++i) {
        const double jump = meanLevel(i + afterFrom, i + afterTo) - meanLevel(i - beforeFrom, i - beforeTo);
        rise[static_cast<std::size_t>(i)] = static_cast<float>(std::max(0.0, jump));
    }
    return rise;
}
