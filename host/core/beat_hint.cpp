/*
 * Decides whether a user following music needs telling that the beat cannot be seen, and words the
 * message. Each test that rules the warning out returns an empty string, so only a marked control
 * that is present and at the bottom of its range gets a hint.
 */
#include "host/core/beat_hint.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

std::string Number(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

std::string BeatHiddenHint(const ParamDescriptions& descriptions, const std::vector<HostParam>& params,
                           const std::vector<float>& values, bool withSet) {
    const std::string name = descriptions.BeatControl();
    if (name.empty()) return "";
    const auto p = std::find_if(params.begin(), params.end(),
                                [&](const HostParam& q) { return q.name == name; });
    if (p == params.end()) return "";
    const float value =
        p->index < values.size() && std::isfinite(values[p->index]) ? values[p->index] : p->defaultValue;
    // A thousandth of the range still moves nothing anyone would see.
    const float low = std::min(p->min, p->max), high = std::max(p->min, p->max);
    // On a range of 0 to 10 the limit is 0.01: 0.005 still warns, 0.02 does not.
    if (value > low + 0.001f * (high - low)) return "";
    std::string hint = "\"" + name + "\" is " + Number(value) + ", so the beat will not show: turn it up";
    if (withSet) hint += " with --set \"" + name + "=" + Number(high) + "\"";
    return hint;
}
