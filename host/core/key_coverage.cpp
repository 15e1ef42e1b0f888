/*
 * Measures how much alpha a key removed from a picture and turns an implausible share into a
 * warning. KeyCoverageOfLastFrame chains the steps: the session supplies the keyed picture,
 * KeyedOutShare averages the loss, and KeyCoverageWarning judges that average against the two
 * limits.
 */
#include "host/core/key_coverage.h"

#include <algorithm>
#include <cstdio>

namespace {

// A backdrop is more than this of any framing a key is used for...
constexpr double kLeastKeyed = 0.01;
// ...and a subject more than what this leaves.
constexpr double kMostKeyed = 0.97;

}  // namespace

double KeyedOutShare(const Image& before, const Image& after) {
    double gone = 0.0;
    long counted = 0;
    for (std::size_t i = 3; i < before.rgba.size() && i < after.rgba.size(); i += 4) {
        const int was = before.rgba[i];
        if (was == 0) continue;
        // Each counted pixel weighs the same: alpha 200 falling to 50 adds 0.75, and a rise adds
        // 0.
        gone += std::max(0.0, 1.0 - static_cast<double>(after.rgba[i]) / was);
        ++counted;
    }
    // With no visible pixel in before, the share is 0, which KeyCoverageWarning reports as too
    // little keyed.
    return counted ? gone / static_cast<double>(counted) : 0.0;
}

std::string KeyCoverageWarning(double share) {
    char text[200];
    if (share < kLeastKeyed) {
        std::snprintf(text, sizeof text,
                      "the key took out %.1f %% of the first frame: is the key colour the "
                      "backdrop's? (--key auto reads it from the picture)",
                      share * 100.0);
        return text;
    }
    if (share > kMostKeyed) {
        std::snprintf(text, sizeof text,
                      "the key took out %.1f %% of the first frame, the subject too: lower "
                      "--key-similarity (or try --key auto)",
                      share * 100.0);
        return text;
    }
    return "";
}

std::string KeyCoverageOfLastFrame(EffectSession& session, const Image& input) {
    Image keyed;
    if (!session.ReadKeyedInput(keyed)) return "";
    return KeyCoverageWarning(KeyedOutShare(input, keyed));
}
