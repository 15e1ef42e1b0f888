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
    : passTimes_(library),
      targets_(reinterpret_cast<TargetFn>(library.Symbol("SilkrunDebugTarget"))) {}

std::vector<PassTime> EffectProbe::PassTimes() const {
    std::vector<PassTime> times;
    passTimes_.Read(times);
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
