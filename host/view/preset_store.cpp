/*
 * Turns parameter values into JSON text and back, and lists the preset files in a set of folders.
 * Saving writes each value under its parameter's name, in a form chosen by its control kind;
 * loading turns the file into assignments and resolves them against the same parameter list.
 * Values are matched to parameters by position, so both vectors must keep the same order.
 */
#include "host/view/preset_store.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/core/param_controls.h"
#include "host/core/param_settings.h"

namespace fs = std::filesystem;

std::string PresetText(const std::vector<HostParam>& params, const std::vector<float>& values) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // Stops at the shorter of the two lists, so a parameter without a value is left out.
    for (std::size_t i = 0; i < params.size() && i < values.size(); ++i) {
        const HostParam& p = params[i];
        const float v = values[i];
        const auto option = static_cast<std::size_t>(std::lround(v));
        switch (ControlKindOf(p)) {
            case ControlKind::Options:
                // A value of 1.4 rounds to option 1 and is saved by that option's name. One
                // outside the list, or whose option has no name, breaks out of the switch and is
                // saved as a plain number.
                if (v >= 0.0f && option < p.options.size() && !p.options[option].empty()) {
                    json[p.name] = p.options[option];
                    continue;
                }
                break;
            case ControlKind::Toggle: json[p.name] = v >= 0.5f; continue;
            case ControlKind::Event:
            case ControlKind::None: continue;  // not a float setting: a look does not hold it
            default: break;
        }
        // A float widened to double prints the shortest text that reads
        // back as the same double, hence the same float.
        json[p.name] = static_cast<double>(v);
    }
    return json.dump(2) + "\n";
}

bool SavePreset(const std::string& path, const std::vector<HostParam>& params,
                const std::vector<float>& values, std::string* error) {
    const std::string text = PresetText(params, values);
    // Written beside the target, so that the rename stays within one file system and a failed save
    // leaves the old preset as it was.
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        if (error) *error = "cannot write preset " + path;
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered data may only reach the disk on closing, so a full disk can first show here.
    const bool closed = std::fclose(file) == 0;
    std::error_code failure;
    // The comma operator runs the rename and then tests its error code; the rename is skipped if
    // writing or closing failed.
    if (!written || !closed || (fs::rename(temporary, path, failure), failure)) {
        fs::remove(temporary, failure);
        if (error) *error = "cannot write preset " + path;
        return false;
    }
    return true;
}

bool LoadPreset(const std::string& path, const std::vector<HostParam>& params,
                std::vector<float>& values, std::vector<std::string>* warnings,
                std::string* error) {
    std::vector<std::string> assignments;
    if (!ReadPresetFile(path, assignments, error)) return false;
    SettingResult resolved;
    // All assignments are resolved before values is touched, so a file with one bad entry changes
    // nothing.
    for (const std::string& a : assignments)
        if (!ResolveSetting(params, a, resolved, error)) {
            if (error) *error = path + ": " + *error;
            return false;
        }
    values.resize(params.size(), 0.0f);
    for (const ParamSetting& s : resolved.settings)
        if (s.index < values.size()) values[s.index] = s.value;
    // Replaces what the caller's list held instead of adding to it.
    if (warnings) *warnings = resolved.warnings;
    return true;
}

std::vector<std::string> FindPresets(const std::vector<fs::path>& folders) {
    std::vector<std::string> found;
    std::vector<fs::path> seen;
    for (const fs::path& folder : folders) {
        std::error_code failure;
        // The error code overload makes a missing folder count as no directory instead of
        // throwing.
        if (!fs::is_directory(folder, failure)) continue;
        // The executable may sit in the project's own folder: list it once.
        if (std::any_of(seen.begin(), seen.end(),
                        [&](const fs::path& f) { return fs::equivalent(f, folder, failure); }))
            continue;
        seen.push_back(folder);
        std::vector<std::string> here;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure))
            if (entry.is_regular_file(failure) && entry.path().extension() == ".json")
                here.push_back(entry.path().string());
        std::sort(here.begin(), here.end());
        found.insert(found.end(), here.begin(), here.end());
    }
    return found;
}
