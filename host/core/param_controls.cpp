/*
 * Chooses a control for each declared parameter and fits values to what the parameter allows.
 * ParamControls walks the table, asking StartsColour at each position before it falls back on
 * ControlKindOf, while Conform builds on WithinRange and WholeValued. No state is kept between
 * calls.
 */
#include "host/core/param_controls.h"

#include <algorithm>
#include <cmath>

bool StartsColour(const std::vector<HostParam>& params, std::size_t i) {
    // The length test comes first, so a red in the last two places never causes a read past the
    // end.
    return i + 2 < params.size() && params[i].type == FF_TYPE_RED &&
           params[i + 1].type == FF_TYPE_GREEN && params[i + 2].type == FF_TYPE_BLUE;
}

ControlKind ControlKindOf(const HostParam& p) {
    switch (p.type) {
        case FF_TYPE_BOOLEAN: return ControlKind::Toggle;
        case FF_TYPE_EVENT: return ControlKind::Event;
        case FF_TYPE_OPTION: return p.options.empty() ? ControlKind::Integer : ControlKind::Options;
        case FF_TYPE_INTEGER: return ControlKind::Integer;
        case FF_TYPE_TEXT:
        case FF_TYPE_FILE:
        case FF_TYPE_BUFFER: return ControlKind::None;
        default: return ControlKind::Slider;
    }
}

std::vector<ParamControl> ParamControls(const std::vector<HostParam>& params) {
    std::vector<ParamControl> controls;
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (StartsColour(params, i)) {
            controls.push_back({ControlKind::Colour, params[i].index});
            // Together with the loop's own step this passes green and blue: a triple at 4 resumes
            // at 7.
            i += 2;
            continue;
        }
        controls.push_back({ControlKindOf(params[i]), params[i].index});
    }
    return controls;
}

bool HoldsValue(ControlKind kind) { return kind != ControlKind::Event && kind != ControlKind::None; }

bool WholeValued(const HostParam& p) {
    return p.type == FF_TYPE_OPTION || p.type == FF_TYPE_BOOLEAN || p.type == FF_TYPE_INTEGER ||
           p.type == FF_TYPE_EVENT;
}

float WithinRange(float value, float min, float max) {
    // std::clamp needs its low bound first, so a range declared as 1 to 0 is put in order.
    return std::clamp(value, std::min(min, max), std::max(min, max));
}

float Conform(const HostParam& p, float value) {
    // This must precede the clamp: NaN compares false with both bounds and would pass straight
    // through.
    if (!std::isfinite(value)) value = p.defaultValue;
    value = WithinRange(value, p.min, p.max);
    return WholeValued(p) ? std::round(value) : value;
}
