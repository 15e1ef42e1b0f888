/*
 * Maps a Quality value to its row in the tier table and lists the option names in the same order.
 */
#include "effect/quality_tiers.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr bool RowsInOptionOrder() {
    for (int i = 0; i < static_cast<int>(std::size(kQualityTiers)); ++i)
        if (static_cast<int>(kQualityTiers[i].quality) != i) return false;
    return true;
}
static_assert(RowsInOptionOrder(), "row i of the quality table is option i");

}  // namespace

const QualityTier& TierOf(float qualityValue) {
    // Options are read by rounding; the registry keeps the value in range.
    const int last = static_cast<int>(std::size(kQualityTiers)) - 1;
    // The cast truncates, so adding 0.5 rounds: 2.6 becomes 3.1 and picks row 3.
    return kQualityTiers[std::clamp(static_cast<int>(qualityValue + 0.5f), 0, last)];
}

// Indexes without a search or a bounds check, relying on the row order asserted above.
const QualityTier& TierOf(Quality quality) { return kQualityTiers[static_cast<int>(quality)]; }

std::vector<std::string> QualityOptionNames() {
    std::vector<std::string> names;
    for (const QualityTier& tier : kQualityTiers) names.emplace_back(tier.name);
    return names;
}
