/*
 * Translates between OBS settings, stored per control under its key, and the effect's float
 * values, stored by parameter index. Write turns a control's floats into the setting type its kind
 * needs, and ReadControlValues reads the same type back, so a change to one switch needs its match
 * in the other. Defaults and user values go through the same Write and differ only in the table of
 * setters passed in.
 */
#include "obs/filter_settings.h"

#include <cmath>

namespace {

float OptionIndex(const Control& c, const char* name) {
    // With options A, B and C, the name C gives 2.0. A null name is looked up as an empty one.
    const std::size_t i = FindOption(c.options, name ? name : "");
    // An option renamed or removed by an effect update: the effect's default.
    return i < c.options.size() ? static_cast<float>(i) : c.defaults[0];
}

// OBS's setters of a setting's value, or of its default: one writer serves both.
struct Setters {
    void (*number)(obs_data_t*, const char*, double);
    void (*whole)(obs_data_t*, const char*, long long);
    void (*text)(obs_data_t*, const char*, const char*);
    void (*flag)(obs_data_t*, const char*, bool);
};
// Both tables are filled by position, in the order number, whole, text, flag.
const Setters kValues{obs_data_set_double, obs_data_set_int, obs_data_set_string, obs_data_set_bool};
const Setters kDefaults{obs_data_set_default_double, obs_data_set_default_int, obs_data_set_default_string,
                        obs_data_set_default_bool};

// v: one value, or red, green and blue.
void Write(obs_data_t* settings, const Control& c, const float v[3], const Setters& set) {
    const char* key = c.key.c_str();
    switch (c.kind) {
        case ControlKind::Slider: set.number(settings, key, v[0]); break;
        case ControlKind::Integer: set.whole(settings, key, std::llround(v[0])); break;
        case ControlKind::Options: {
            const std::size_t i = OptionAt(c.options, v[0]);
            // A value that matches no option is stored as empty text.
            set.text(settings, key, i < c.options.size() ? c.options[i].c_str() : "");
            break;
        }
        case ControlKind::Toggle: set.flag(settings, key, ToggleOn(v[0])); break;
        case ControlKind::Colour: set.whole(settings, key, PackColour(v)); break;
        case ControlKind::Event:
        case ControlKind::None: break;
    }
}

}  // namespace

void SetControlDefaults(obs_data_t* settings, const std::vector<Control>& controls) {
    for (const Control& c : controls) Write(settings, c, c.defaults, kDefaults);
}

void SetControlValue(obs_data_t* settings, const Control& c, const float v[3]) {
    Write(settings, c, v, kValues);
}

std::vector<float> ReadControlValues(obs_data_t* settings, const std::vector<Control>& controls,
                                     const std::vector<HostParam>& params) {
    const std::size_t count = params.size();
    // NaN marks a parameter without a control; RenderEffect skips such entries and the look code
    // fills them in.
    std::vector<float> values(count, std::nanf(""));
    for (const Control& c : controls) {
        const char* key = c.key.c_str();
        // False when only a default exists. The effect's default is then used directly and not
        // read back from the settings, where it may have been rounded: an integer control's
        // default of 2.5 is stored as 3, yet 2.5 is returned here.
        const bool set = obs_data_has_user_value(settings, key);
        float v[3] = {c.defaults[0], c.defaults[1], c.defaults[2]};
        if (set) {
            switch (c.kind) {
                case ControlKind::Slider:
                    v[0] = static_cast<float>(obs_data_get_double(settings, key));
                    break;
                case ControlKind::Integer:
                    v[0] = static_cast<float>(obs_data_get_int(settings, key));
                    break;
                case ControlKind::Options:
                    v[0] = OptionIndex(c, obs_data_get_string(settings, key));
                    break;
                case ControlKind::Toggle:
                    v[0] = obs_data_get_bool(settings, key) ? 1.0f : 0.0f;
                    break;
                case ControlKind::Colour:
                    UnpackColour(static_cast<std::uint32_t>(obs_data_get_int(settings, key)), v);
                    break;
                case ControlKind::Event:
                case ControlKind::None: break;
            }
        }
        const std::size_t n = ControlParts(c);
        // A control's parts lie at consecutive indices: one at index 4 with three parts fills 4, 5
        // and 6. Parts past the end of params are dropped, and only values the user set are
        // conformed.
        for (std::size_t k = 0; k < n; ++k)
            if (c.index + k < count) values[c.index + k] = set ? Conform(params[c.index + k], v[k]) : v[k];
    }
    return values;
}
