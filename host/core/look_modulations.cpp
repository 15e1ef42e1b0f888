/*
 * Turns the modulations a look carries as raw JSON into checked mappings, and mappings back into
 * such JSON. Each entry has its shape checked here, then its names and numbers go to
 * MakeModulation, which can still refuse them. A front end's whole request is layered in order:
 * preset, single settings, the preset's modulations, then those given as text.
 */
#include "host/core/look_modulations.h"

namespace {

// The fields of an entry; control and source are required.
constexpr const char* kControl = "control";
constexpr const char* kSource = "source";
constexpr const char* kAmount = "amount";
constexpr const char* kAttack = "attack_ms";
constexpr const char* kRelease = "release_ms";

// A missing key yields the fallback, but a key that is present with another type, null included,
// is an error. The contains test must come first: operator[] on a const JSON object requires the
// key to exist.
bool Number(const nlohmann::ordered_json& entry, const char* key, double fallback, double& value,
            std::string& why) {
    if (!entry.contains(key)) {
        value = fallback;
        return true;
    }
    if (!entry[key].is_number()) {
        why = std::string("\"") + key + "\" must be a number";
        return false;
    }
    value = entry[key].get<double>();
    return true;
}

// One entry as a mapping, or why not.
bool Entry(const std::vector<HostParam>& params, const nlohmann::ordered_json& entry, Modulation& m,
           std::string& why) {
    if (!entry.is_object()) {
        why = "a modulation is an object of control, source, amount, attack_ms and release_ms";
        return false;
    }
    // A misspelt optional field such as "atack_ms" fails here instead of silently leaving the
    // default in force.
    for (const auto& field : entry.items())
        if (field.key() != kControl && field.key() != kSource && field.key() != kAmount &&
            field.key() != kAttack && field.key() != kRelease) {
            why = "a modulation has no \"" + field.key() + "\" (it takes control, source, amount, attack_ms, release_ms)";
            return false;
        }
    for (const char* key : {kControl, kSource})
        if (!entry.contains(key) || !entry[key].is_string()) {
            why = std::string("a modulation needs a \"") + key + "\" name";
            return false;
        }
    // Left-out times take the values a fresh Modulation starts with; a left-out amount is 0.
    const Modulation defaults;
    double amount = 0.0, attack = 0.0, release = 0.0;
    if (!Number(entry, kAmount, 0.0, amount, why) || !Number(entry, kAttack, defaults.attackMs, attack, why) ||
        !Number(entry, kRelease, defaults.releaseMs, release, why))
        return false;
    return MakeModulation(params, entry[kControl].get<std::string>(), entry[kSource].get<std::string>(), amount,
                          attack, release, m, &why);
}

}  // namespace

// Entries gather in a local list, so a bad one leaves out as it was; on success they are appended
// after whatever out already holds.
bool ReadModulations(const std::vector<HostParam>& params, const Look& look, std::vector<Modulation>& out,
                     std::string* error) {
    std::vector<Modulation> read;
    for (std::size_t i = 0; i < look.modulate.size(); ++i) {
        Modulation m;
        std::string why;
        if (!Entry(params, look.modulate[i], m, why)) {
            if (error) {
                const int line = i < look.modulateLines.size() ? look.modulateLines[i] : 0;
                *error = (look.file.empty() ? std::string("modulate") : look.file) +
                         (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + why;
            }
            return false;
        }
        read.push_back(m);
    }
    out.insert(out.end(), read.begin(), read.end());
    return true;
}

// Settings follow the preset because the later value for a parameter wins. On false, look and
// mappings keep what the earlier steps added.
bool ReadGivenLook(const std::vector<HostParam>& params, const std::string& preset,
                   const std::vector<std::string>& settings, const std::vector<std::string>& modulate,
                   Look& look, std::vector<Modulation>& mappings, std::string* error) {
    if (!preset.empty() && !ReadPreset(preset, PresetFolders(), params, look, error)) return false;
    for (const std::string& assignment : settings)
        if (!ResolveSetting(params, assignment, look, error)) return false;
    if (!ReadModulations(params, look, mappings, error)) return false;
    for (const std::string& text : modulate) {
        Modulation m;
        if (!ParseModulation(params, text, m, error)) return false;
        mappings.push_back(m);
    }
    return true;
}

nlohmann::ordered_json ModulationsJson(const std::vector<Modulation>& mappings) {
    // Made an array explicitly, so that no mappings gives [] rather than null.
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const Modulation& m : mappings) {
        nlohmann::ordered_json entry;
        entry[kControl] = m.control;
        entry[kSource] = m.source ? m.source->name : "";
        entry[kAmount] = m.amount;
        entry[kAttack] = m.attackMs;
        entry[kRelease] = m.releaseMs;
        all.push_back(entry);
    }
    return all;
}
