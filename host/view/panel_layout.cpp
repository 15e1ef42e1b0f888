#include "host/view/panel_layout.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

bool IsColourAt(const std::vector<HostParam>& params, std::size_t i) {
    return params[i].type == FF_TYPE_RED && i + 2 < params.size() &&
           params[i + 1].type == FF_TYPE_GREEN && params[i + 2].type == FF_TYPE_BLUE;
}

RowKind KindOf(FFUInt32 type) {
    switch (type) {
        case FF_TYPE_BOOLEAN: return RowKind::kToggle;
        case FF_TYPE_EVENT: return RowKind::kEvent;
        case FF_TYPE_OPTION: return RowKind::kCombo;
        case FF_TYPE_INTEGER: return RowKind::kInteger;
        case FF_TYPE_TEXT:
        case FF_TYPE_FILE:
        case FF_TYPE_BUFFER: return RowKind::kUnsupported;
        default: return RowKind::kSlider;
    }
}

bool Whole(FFUInt32 type) {
    return type == FF_TYPE_OPTION || type == FF_TYPE_BOOLEAN || type == FF_TYPE_INTEGER ||
           type == FF_TYPE_EVENT;
}

// The user's choices of how strong and how costly the effect is, not part of a look.
bool KeptByRandomise(const HostParam& p) { return p.name == "Mix" || p.name == "Quality"; }

}  // namespace

std::vector<PanelGroup> LayoutPanel(const std::vector<HostParam>& params) {
    std::vector<PanelGroup> groups;
    auto groupFor = [&](const std::string& name) -> PanelGroup& {
        const std::string shown = name.empty() ? "Parameters" : name;
        for (PanelGroup& g : groups)
            if (g.name == shown) return g;
        groups.push_back({shown, {}});
        return groups.back();
    };
    for (std::size_t i = 0; i < params.size(); ++i) {
        const HostParam& p = params[i];
        PanelRow row{KindOf(p.type), p.index, p.name};
        if (IsColourAt(params, i)) {
            row.kind = RowKind::kColour;
            groupFor(p.group).rows.push_back(row);
            i += 2;
            continue;
        }
        groupFor(p.group).rows.push_back(row);
    }
    return groups;
}

std::vector<float> DefaultValues(const std::vector<HostParam>& params) {
    std::vector<float> values;
    for (const HostParam& p : params) values.push_back(Conform(p, p.defaultValue));
    return values;
}

float Conform(const HostParam& p, float value) {
    if (!std::isfinite(value)) value = p.defaultValue;
    const float lo = std::min(p.min, p.max);
    const float hi = std::max(p.min, p.max);
    value = std::clamp(value, lo, hi);
    return Whole(p.type) ? std::round(value) : value;
}

std::vector<float> Randomised(const std::vector<HostParam>& params,
                              const std::vector<float>& current, std::uint32_t seed) {
    std::mt19937 engine(seed);
    std::vector<float> values = current;
    values.resize(params.size(), 0.0f);
    for (std::size_t i = 0; i < params.size(); ++i) {
        const HostParam& p = params[i];
        const RowKind kind = KindOf(p.type);
        if (KeptByRandomise(p) || kind == RowKind::kUnsupported || kind == RowKind::kEvent)
            continue;
        std::uniform_real_distribution<float> within(std::min(p.min, p.max),
                                                     std::max(p.min, p.max));
        float v = within(engine);
        if (Whole(p.type)) {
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
