/*
 * Builds OBS's controls from an effect's parameters and converts colours to and from OBS's packed
 * form. LayoutControls walks the shared list from ParamControls, skips kinds without a value and
 * fills the rest through Single, adding the further parts of a colour itself.
 */
#include "obs/control_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Keeps the controls' keys apart from the filter's own settings (library, tempo, beat source).
constexpr const char* kControlKeyPrefix = "param:";

Control Single(const HostParam& p, ControlKind kind, const ParamDescriptions& descriptions) {
    Control c;
    c.kind = kind;
    c.key = ControlKey(p.name);
    c.label = p.name;
    c.group = p.group;
    c.index = p.index;
    c.min = p.min;
    c.max = p.max;
    c.defaults[0] = p.defaultValue;
    c.options = p.options;
    c.help = descriptions.HelpText(p.name);
    return c;
}

}  // namespace

std::string ControlKey(const std::string& name) { return kControlKeyPrefix + name; }

// A null key is simply not a control key.
bool IsControlKey(const char* key) {
    return key && std::strncmp(key, kControlKeyPrefix, std::strlen(kControlKeyPrefix)) == 0;
}

std::vector<Control> LayoutControls(const std::vector<HostParam>& params,
                                    const ParamDescriptions& descriptions) {
    std::vector<Control> controls;
    for (const ParamControl& pc : ParamControls(params)) {
        if (!HoldsValue(pc.kind)) continue;
        Control c = Single(params[pc.index], pc.kind, descriptions);
        // A colour spans three parameters in a row from pc.index, so its green and blue defaults
        // come from the next two.
        if (pc.kind == ControlKind::Colour) {
            c.min = 0.0f;
            c.max = 1.0f;
            c.defaults[1] = params[pc.index + 1].defaultValue;
            c.defaults[2] = params[pc.index + 2].defaultValue;
        }
        controls.push_back(std::move(c));
    }
    return controls;
}

std::uint32_t PackColour(const float rgb[3]) {
    std::uint32_t colour = 0xFF000000u;
    // Red goes in the lowest byte and alpha stays full: 1, 0.5, 0 becomes 0xFF0080FF.
    for (int c = 0; c < 3; ++c) {
        const float v = std::clamp(rgb[c], 0.0f, 1.0f);
        colour |= static_cast<std::uint32_t>(std::lround(v * 255.0f)) << (8 * c);
    }
    return colour;
}

// Alpha is ignored.
void UnpackColour(std::uint32_t colour, float rgb[3]) {
    for (int c = 0; c < 3; ++c)
        rgb[c] = static_cast<float>((colour >> (8 * c)) & 0xFFu) / 255.0f;
}
