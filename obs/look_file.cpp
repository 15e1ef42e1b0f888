#include "obs/look_file.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "host/core/look.h"
#include "host/core/look_modulations.h"
#include "host/core/param_controls.h"
#include "obs/filter_settings.h"
#include "obs/modulation_slots.h"

namespace {

void SetControl(obs_data_t* settings, const Control& c, const std::vector<float>& values) {
    const char* key = c.key.c_str();
    const float v = values[c.index];
    switch (c.kind) {
        case ControlKind::Slider: obs_data_set_double(settings, key, v); break;
        case ControlKind::Integer: obs_data_set_int(settings, key, std::llround(v)); break;
        case ControlKind::Options: {
            const std::size_t i = OptionAt(c.options, v);
            if (i < c.options.size()) obs_data_set_string(settings, key, c.options[i].c_str());
            break;
        }
        case ControlKind::Toggle: obs_data_set_bool(settings, key, ToggleOn(v)); break;
        case ControlKind::Colour: {
            if (c.index + 2 >= values.size()) break;
            const float rgb[3] = {values[c.index], values[c.index + 1], values[c.index + 2]};
            obs_data_set_int(settings, key, PackColour(rgb));
            break;
        }
        case ControlKind::Event:
        case ControlKind::None: break;
    }
}

bool Named(const Look& look, const Control& c) {
    const std::size_t parts = c.kind == ControlKind::Colour ? 3 : 1;
    for (const ParamSetting& s : look.settings)
        if (s.index >= c.index && s.index < c.index + parts) return true;
    return false;
}

}  // namespace

bool LoadLook(const std::string& path, obs_data_t* settings, const std::vector<Control>& controls,
              const std::vector<HostParam>& params, std::string* error) {
    Look look;
    std::vector<Modulation> mappings;
    if (!ReadPreset(path, {}, params, look, error) || !ReadModulations(params, look, mappings, error))
        return false;
    if (static_cast<int>(mappings.size()) > kModulationSlots) {
        if (error) *error = path + ": the filter has " + std::to_string(kModulationSlots) + " music slots, the look " +
                            std::to_string(mappings.size()) + " mappings";
        return false;
    }
    // As the view loads a look: what it names changes, the rest stays.
    const std::vector<float> values = LookValues(params, look);
    std::vector<float> now = ReadControlValues(settings, controls, params);
    for (std::size_t i = 0; i < now.size(); ++i)
        if (std::isnan(now[i])) now[i] = values[i];
    for (const ParamSetting& s : look.settings) now[s.index] = s.value;
    for (const Control& c : controls)
        if (Named(look, c)) SetControl(settings, c, now);
    WriteModulationSlots(settings, mappings);
    return true;
}

bool SaveLook(const std::string& path, obs_data_t* settings, const std::vector<Control>& controls,
              const std::vector<HostParam>& params, std::string* error) {
    std::vector<float> values = ReadControlValues(settings, controls, params);
    const std::vector<float> defaults = DefaultValues(params);
    for (std::size_t i = 0; i < values.size(); ++i)
        if (std::isnan(values[i])) values[i] = defaults[i];
    std::vector<std::string> problems;
    const std::vector<Modulation> mappings = ReadModulationSlots(settings, params, &problems);
    std::ofstream out(path);
    out << PresetText(params, values, ModulationsJson(mappings));
    if (!out.flush()) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}
