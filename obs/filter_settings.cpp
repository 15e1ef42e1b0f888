#include "obs/filter_settings.h"

#include <cmath>

namespace {

float OptionIndex(const Control& c, const char* name) {
    const std::size_t i = FindOption(c.options, name ? name : "");
    // An option renamed or removed by an effect update: the effect's default.
    return i < c.options.size() ? static_cast<float>(i) : c.defaults[0];
}

const char* DefaultOption(const Control& c) {
    const std::size_t i = OptionAt(c.options, c.defaults[0]);
    return i < c.options.size() ? c.options[i].c_str() : "";
}

}  // namespace

void SetControlDefaults(obs_data_t* settings, const std::vector<Control>& controls) {
    for (const Control& c : controls) {
        const char* key = c.key.c_str();
        switch (c.kind) {
            case ControlKind::Slider:
                obs_data_set_default_double(settings, key, c.defaults[0]);
                break;
            case ControlKind::Integer:
                obs_data_set_default_int(settings, key, std::llround(c.defaults[0]));
                break;
            case ControlKind::Options:
                obs_data_set_default_string(settings, key, DefaultOption(c));
                break;
            case ControlKind::Toggle:
                obs_data_set_default_bool(settings, key, ToggleOn(c.defaults[0]));
                break;
            case ControlKind::Colour:
                obs_data_set_default_int(settings, key, PackColour(c.defaults));
                break;
            case ControlKind::Event:
            case ControlKind::None: break;
        }
    }
}

std::vector<float> ReadControlValues(obs_data_t* settings, const std::vector<Control>& controls,
                                     const std::vector<HostParam>& params) {
    const std::size_t count = params.size();
    std::vector<float> values(count, std::nanf(""));
    for (const Control& c : controls) {
        const char* key = c.key.c_str();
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
        const std::size_t n = c.kind == ControlKind::Colour ? 3 : 1;
        for (std::size_t k = 0; k < n; ++k)
            if (c.index + k < count) values[c.index + k] = set ? Conform(params[c.index + k], v[k]) : v[k];
    }
    return values;
}
