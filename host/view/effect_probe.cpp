#include "host/view/effect_probe.h"

const std::vector<DebugView>& DebugViews() {
    static const std::vector<DebugView> views = {
        {"output", "", FalseColour::kPremultiplied},
        {"strands", "strands", FalseColour::kPremultiplied},
        {"comb strips", "comb", FalseColour::kPremultiplied},
        {"flow", "flow", FalseColour::kDirection},
        {"light gradient", "light", FalseColour::kGradient},
        {"caustics", "light", FalseColour::kHeatZ},
        {"glints", "light", FalseColour::kHeatW},
        {"strand points", "sim", FalseColour::kPositions},
    };
    return views;
}

EffectProbe::EffectProbe(const PluginLibrary& library)
    : passTimes_(reinterpret_cast<PassTimesFn>(library.Symbol("SilkrunProfilePassTimes"))),
      targets_(reinterpret_cast<TargetFn>(library.Symbol("SilkrunDebugTarget"))) {}

std::vector<PassTime> EffectProbe::PassTimes() const {
    static const char* const kNames[] = {"sim", "strand", "flow", "comb", "light", "composite"};
    constexpr int kCount = static_cast<int>(sizeof kNames / sizeof kNames[0]);
    std::vector<PassTime> times;
    if (!passTimes_) return times;
    double ms[kCount];
    const int n = passTimes_(ms, kCount);
    for (int i = 0; i < n; ++i) times.push_back({kNames[i], ms[i]});
    return times;
}

unsigned EffectProbe::Target(FFInstanceID instance, const std::string& name) const {
    if (!targets_ || !instance) return 0;
    for (int i = 0;; ++i) {
        unsigned texture = 0;
        int width = 0, height = 0;
        const char* found = targets_(instance, i, &texture, &width, &height);
        if (!found) return 0;
        if (name == found) return texture;
    }
}
