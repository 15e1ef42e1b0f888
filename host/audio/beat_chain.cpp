/*
 * Finds beats by dynamic programming over salience frames, and finds the peak near a given frame.
 * BestBeatChain scores each frame from earlier ones, keeps a link to the chosen predecessor, and
 * follows the links back from the best late frame.
 */
#include "host/audio/beat_chain.h"

#include <algorithm>
#include <cmath>

std::vector<std::size_t> BestBeatChain(const std::vector<double>& salience,
                                       const std::function<double(double)>& periodAt) {
    const std::size_t n = salience.size();
    if (n == 0) return {};
    // Each frame's best score as a beat: its own salience plus the best
    // earlier beat, less the cost of the gap between them.
    std::vector<double> score(n);
    std::vector<long> previous(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        const double period = periodAt(static_cast<double>(i));
        const long nearest = static_cast<long>(i) - static_cast<long>(std::lround(2.0 * period));
        // Period 40 at frame 100 searches frames 20 to 80. A period under one frame would let the
        // search reach i, whose score is not yet set.
        const long farthest = static_cast<long>(i) - static_cast<long>(std::lround(0.5 * period));
        double best = 0.0;
        long from = -1;
        for (long j = std::max(0L, nearest); j <= farthest; ++j) {
            const double gap = std::log(static_cast<double>(static_cast<long>(i) - j) / period);
            const double s = score[static_cast<std::size_t>(j)] - kBeatTightness * gap * gap;
            // The first candidate is taken even at a negative score, so a chain starts only where
            // no frame is in range.
            if (from < 0 || s > best) {
                best = s;
                from = j;
            }
        }
        score[i] = salience[i] + (from >= 0 ? best : 0.0);
        previous[i] = from;
    }
    // The last beat: the best score within the last beat period.
    const double lastPeriod = periodAt(static_cast<double>(n - 1));
    std::size_t last = n - 1;
    // With 1000 frames and period 40 this looks at 999 down to 960; a tie keeps the later frame.
    for (std::size_t i = n - 1; i + static_cast<std::size_t>(lastPeriod) >= n && i > 0; --i)
        if (score[i] > score[last]) last = i;
    std::vector<std::size_t> frames;
    for (long i = static_cast<long>(last); i >= 0; i = previous[static_cast<std::size_t>(i)])
        frames.push_back(static_cast<std::size_t>(i));
    std::reverse(frames.begin(), frames.end());
    return frames;
}

std::size_t StrongestNear(const std::vector<double>& salience, double frame, double reach) {
    const long from = std::max(0L, std::lround(frame - reach));
    const long to = std::min(static_cast<long>(salience.size()) - 1, std::lround(frame + reach));
    if (from > to) return salience.size();
    // Starting from the middle frame lets it win ties.
    std::size_t best = static_cast<std::size_t>(std::clamp(std::lround(frame), from, to));
    for (long j = from; j <= to; ++j)
        if (salience[static_cast<std::size_t>(j)] > salience[best]) best = static_cast<std::size_t>(j);
    return best;
}
