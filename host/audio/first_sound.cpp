#include "host/audio/first_sound.h"

#include <algorithm>
#include <cmath>

namespace {

// The first sound speaks for a beat within this fraction of a beat of it,
// and for the half-beats within it of half a beat; between, for neither.
constexpr double kOnFirstSound = 0.15;
// 40 dB below the loudest, in level.
constexpr float kFirstSoundBelow = 0.01f;

}  // namespace

FirstSoundFalls WhereFirstSoundFalls(double lead) {
    const double offset = std::fabs(lead - std::round(lead));
    if (offset <= kOnFirstSound) return FirstSoundFalls::OnBeat;
    if (offset >= 0.5 - kOnFirstSound) return FirstSoundFalls::OnHalfBeat;
    return FirstSoundFalls::Between;
}

std::size_t FirstLoudLevel(const std::vector<float>& levels) {
    const float loudest = levels.empty() ? 0.0f : *std::max_element(levels.begin(), levels.end());
    if (!(loudest > 0.0f)) return levels.size();
    std::size_t k = 0;
    while (levels[k] < kFirstSoundBelow * loudest) ++k;
    return k;
}
