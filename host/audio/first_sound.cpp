#include "host/audio/first_sound.h"

#include <algorithm>
#include <cmath>

namespace {

// The first sound speaks for a beat within this fraction of a beat of it,
// and for the half-beats within it of half a beat; between, for neither.
constexpr double kOnFirstSound = 0.15;
// 40 dB below the loudest, in level.
constexpr float kFirstSoundBelow = 0.01f;

float Loudest(const std::vector<float>& levels) {
    return levels.empty() ? 0.0f : *std::max_element(levels.begin(), levels.end());
}

}  // namespace

FirstSoundFalls WhereFirstSoundFalls(double lead) {
    const double offset = std::fabs(lead - std::round(lead));
    if (offset <= kOnFirstSound) return FirstSoundFalls::OnBeat;
    if (offset >= 0.5 - kOnFirstSound) return FirstSoundFalls::OnHalfBeat;
    return FirstSoundFalls::Between;
}

std::size_t FirstLoudLevel(const std::vector<float>& levels) {
    const float loudest = Loudest(levels);
    if (!(loudest > 0.0f)) return levels.size();
    std::size_t k = 0;
    while (levels[k] < kFirstSoundBelow * loudest) ++k;
    return k;
}

std::size_t LastLoudAfterSilence(const std::vector<float>& levels, std::size_t silence, bool fromStart) {
    const float loudest = Loudest(levels);
    if (!(loudest > 0.0f)) return levels.size();
    std::size_t last = levels.size(), quiet = 0;
    bool quietSinceStart = fromStart;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        if (levels[k] < kFirstSoundBelow * loudest) {
            ++quiet;
            continue;
        }
        if (quiet >= silence || quietSinceStart) last = k;
        quiet = 0;
        quietSinceStart = false;
    }
    return last;
}
