/*
 * Turns the declared parameters into the panel's groups and rows, and draws random values for
 * them. Both work from the parameters' own kinds and ranges; Randomised also leaves alone what the
 * descriptions exclude, and the same seed and inputs give the same look again.
 */
#include "host/view/panel_layout.h"

#include <algorithm>
#include <cmath>
#include <random>

std::vector<PanelGroup> LayoutPanel(const std::vector<HostParam>& params) {
    std::vector<PanelGroup> groups;
    // The reference returned points into groups and holds only until the next push_back, so it is
    // used at once.
    auto groupFor = [&](const std::string& name) -> PanelGroup& {
        const std::string shown = name.empty() ? "Parameters" : name;
        for (PanelGroup& g : groups)
            if (g.name == shown) return g;
        groups.push_back({shown, {}});
        return groups.back();
    };
    for (const ParamControl& c : ParamControls(params)) {
        const HostParam& p = params[c.index];
        groupFor(p.group).rows.push_back({c.kind, c.index, p.name});
    }
    return groups;
}

std::vector<float> Randomised(const std::vector<HostParam>& params,
                              const std::vector<float>& current, std::uint32_t seed,
                              const ParamDescriptions& descriptions) {
    std::mt19937 engine(seed);
    std::vector<float> values = current;
    values.resize(params.size(), 0.0f);
    for (std::size_t i = 0; i < params.size(); ++i) {
        const HostParam& p = params[i];
        if (!descriptions.Randomise(p.name) || !HoldsValue(ControlKindOf(p))) continue;
        std::uniform_real_distribution<float> within(std::min(p.min, p.max),
                                                     std::max(p.min, p.max));
        float v = within(engine);
        // Rounding the draw above would be uneven: over 0 to 3, the ends would each get a sixth
        // and 1 and 2 a third.
        if (WholeValued(p)) {
            // Every whole value equally likely, the ends included.
            std::uniform_int_distribution<int> pick(
                static_cast<int>(std::ceil(std::min(p.min, p.max))),
                static_cast<int>(std::floor(std::max(p.min, p.max))));
            v = static_cast<float>(pick(engine));
        }
        values[i] = Conform(p, v);
    }
    return values;
}
