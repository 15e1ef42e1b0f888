/*
 * Looks up two optional exports by name and turns them into a list of debug views and a texture
 * lookup; without them, the list holds just the effect's output and Target gives 0.
 */
#include "host/view/effect_probe.h"

EffectProbe::EffectProbe(const PluginLibrary& library)
    : passTimes_(library),
      targets_(reinterpret_cast<TargetFn>(library.Symbol("SilkrunDebugTarget"))) {
    views_.push_back({"output", "", FalseColour::kPremultiplied});
    const auto viewOf = reinterpret_cast<ViewFn>(library.Symbol("SilkrunDebugView"));
    if (!targets_ || !viewOf) return;
    const char *label = nullptr, *target = nullptr, *colour = nullptr;
    FalseColour mode = FalseColour::kPremultiplied;
    // The export ends its list by returning 0. An entry with a null string or an unknown colour
    // name is skipped, and the rest still count.
    for (int i = 0; viewOf(i, &label, &target, &colour); ++i)
        if (label && target && colour && FalseColourNamed(colour, mode))
            views_.push_back({label, target, mode});
}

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
