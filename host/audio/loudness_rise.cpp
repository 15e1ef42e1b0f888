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
// How much the rise counts beside the onset strength, both in units of their
// spread. The strength alone cannot tell a group of equal notes (three
// sixteenths and a rest) from its middle note; the rise hears the note out of
// the rest. Weighed much more, the rise puts the beat of a syncopated break
// on its loud off-beat kick; much less, it does not move the group's beat.
// On the recorded loops the offline beats hold from 0.6 to 0.9.
constexpr double kRiseWeight = 0.75;

double Spread(const std::vector<float>& values) {
    if (values.empty()) return 0.0;
    double mean = 0.0, squares = 0.0;
    for (float v : values) mean += v;
    mean /= static_cast<double>(values.size());
    for (float v : values) squares += (v - mean) * (v - mean);
    return std::sqrt(squares / static_cast<double>(values.size()));
}

}  // namespace

float LevelAround(const float* samples, std::size_t count, long centre, int sampleRate) {
    const long half = std::max(1L, std::lround(0.5 * kLevelSpan * sampleRate));
    const long size = static_cast<long>(count);
    const long from = std::clamp(centre - half, 0L, size), to = std::clamp(centre + half, 0L, size);
    if (to <= from) return 0.0f;
    double energy = 0.0;
    for (long k = from; k < to; ++k) energy += static_cast<double>(samples[k]) * samples[k];
    return static_cast<float>(std::sqrt(energy / static_cast<double>(to - from)));
}

std::vector<float> RiseOfLevels(const std::vector<float>& levels, double frameRate) {
    const long n = static_cast<long>(levels.size());
    std::vector<float> rise(levels.size(), 0.0f);
    if (n == 0 || !(frameRate > 0.0)) return rise;
    // Running sums, so each mean is two look-ups.
    std::vector<double> sums(levels.size() + 1, 0.0);
    for (long i = 0; i < n; ++i) sums[i + 1] = sums[i] + levels[static_cast<std::size_t>(i)];
    auto meanLevel = [&](long first, long last) {
        first = std::max(first, 0L);
        last = std::min(last, n - 1);
        if (last < first) return 0.0;
        return (sums[last + 1] - sums[first]) / static_cast<double>(last - first + 1);
    };
    const long beforeFrom = std::lround(kBeforeFrom * frameRate), beforeTo = std::lround(kBeforeTo * frameRate);
    const long afterFrom = std::lround(kAfterFrom * frameRate), afterTo = std::lround(kAfterTo * frameRate);
    for (long i = 0; i < n; ++i) {
        const double jump = meanLevel(i + afterFrom, i + afterTo) - meanLevel(i - beforeFrom, i - beforeTo);
        rise[static_cast<std::size_t>(i)] = static_cast<float>(std::max(0.0, jump));
    }
    return rise;
}

std::vector<float> LoudnessRise(const std::vector<float>& samples, int sampleRate, std::size_t frames,
                                double frameRate, double firstTime) {
    if (samples.empty() || sampleRate <= 0 || !(frameRate > 0.0)) return std::vector<float>(frames, 0.0f);
    std::vector<float> levels(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = firstTime + static_cast<double>(i) / frameRate;
        levels[i] = LevelAround(samples.data(), samples.size(), std::lround(t * sampleRate), sampleRate);
    }
    return RiseOfLevels(levels, frameRate);
}

std::vector<float> BeatSalience(const std::vector<float>& strength, const std::vector<float>& rise) {
    const double spread = Spread(strength);
    if (!(spread > 0.0)) return {};
    const double riseSpread = rise.size() == strength.size() ? Spread(rise) : 0.0;
    std::vector<float> salience(strength.size());
    for (std::size_t i = 0; i < strength.size(); ++i) {
        double value = static_cast<double>(strength[i]) / spread;
        if (riseSpread > 0.0) value += kRiseWeight * static_cast<double>(rise[i]) / riseSpread;
        salience[i] = static_cast<float>(value);
    }
    const double total = Spread(salience);
    if (!(total > 0.0)) return {};
    for (float& v : salience) v = static_cast<float>(v / total);
    return salience;
}
