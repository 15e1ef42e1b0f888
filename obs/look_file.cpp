/*
 * Moves a look between a file and the filter's settings. LoadLook reads the file and checks its
 * mappings before the first write, so a refused look leaves the settings as they were. SaveLook
 * goes the other way, from settings through parameter values to text.
 */
#include "obs/look_file.h"

#include <cmath>
#include <fstream>

#include "host/core/look.h"
#include "host/core/look_modulations.h"
#include "host/core/param_controls.h"
#include "obs/filter_settings.h"
#include "obs/modulation_slots.h"

namespace {

// True when the look names at least one of the control's parts: with index 4 and three parts, 4 to
// 6 match and 7 does not.
bool Named(const Look& look, const Control& c) {
    const std::size_t parts = ControlParts(c);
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
    // Starting from the current values matters for colours, which are stored whole: if a look
    // names only the red part, green and blue are written back as they are now.
    std::vector<float> now = ReadControlValues(settings, controls, params);
    for (std::size_t i = 0; i < now.size(); ++i)
        if (std::isnan(now[i])) now[i] = values[i];
    for (const ParamSetting& s : look.settings) now[s.index] = s.value;
    for (const Control& c : controls) {
        // Skipped controls are not written, so a key the user never set stays unset and keeps
        // following the effect's default.
        if (!Named(look, c)) continue;
        const std::size_t parts = ControlParts(c);
        float v[3] = {};
        for (std::size_t k = 0; k < parts && c.index + k < now.size(); ++k) v[k] = now[c.index + k];
        SetControlValue(settings, c, v);
    }
    WriteModulationSlots(settings, mappings);
    return true;
}

bool SaveLook(const std::string& path, obs_data_t* settings, const std::vector<Control>& controls,
              const std::vector<HostParam>& params, std::string* error) {
    std::vector<float> values = ReadControlValues(settings, controls, params);
    const std::vector<float> defaults = DefaultValues(params);
    // Parameters without a control are saved at their defaults, so no NaN from the settings
    // reaches the text.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (std::isnan(values[i])) values[i] = defaults[i];
    std::vector<std::string> problems;
    const std::vector<Modulation> mappings = ReadModulationSlots(settings, params, &problems);
    std::ofstream out(path);
    out << PresetText(params, values, ModulationsJson(mappings));
    // Flushing brings out write errors still held in the buffer; a file that could not be opened
    // fails here too.
    if (!out.flush()) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}
