#pragma once
// A look: values for an effect's controls given by name, however a user gives
// them (a preset file, --set NAME=VALUE, the view's actions), read by one set
// of rules against the effect's own parameter table: a name exactly, else in
// any case; option names; toggles as on/off; "#rrggbb" on a colour's name;
// every value conformed to its parameter (param_controls.h), a clamp told as
// a warning. A preset may also hold music-driven modulations, carried as
// written. A mistake in a file is told as "FILE:LINE: what is wrong".
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/core/param_settings.h"
#include "host/core/plugin_library.h"

// The key under which a preset keeps its modulations: never a control's name.
constexpr const char* kModulateKey = "modulate";

struct Look {
    std::vector<ParamSetting> settings;  // in the order given: a later one for a parameter wins
    std::vector<std::string> warnings;   // values clamped into range, each saying where
    nlohmann::ordered_json modulate = nlohmann::ordered_json::array();  // a preset's, as written
    std::vector<int> modulateLines;      // the line of the file each of modulate starts on
    std::string file;                    // the preset file read; empty when none
};

// Reads the preset that --preset value names (a name in folders, or a path:
// preset_lookup.h) into look. False with a message, look unchanged.
bool ReadPreset(const std::string& value, const std::vector<std::filesystem::path>& folders,
                const std::vector<HostParam>& params, Look& look, std::string* error);

// Reads a preset's text (a JSON object of name: value, and "modulate") into
// look; file is the name its messages give. False with a message, look unchanged.
bool ReadPresetText(const std::string& text, const std::string& file,
                    const std::vector<HostParam>& params, Look& look, std::string* error);

// Adds one NAME=VALUE, as --set and the view's "set" take it. False with a
// message (naming close matches for an unknown name), look unchanged.
bool ResolveSetting(const std::vector<HostParam>& params, const std::string& assignment,
                    Look& look, std::string* error);

// "unknown parameter "NAME"", with the close matches to try.
std::string UnknownParam(const std::vector<HostParam>& params, const std::string& name);

// Every parameter at its default with look's settings over it.
std::vector<float> LookValues(const std::vector<HostParam>& params, const Look& look);

// values (by parameter index) as preset text that ReadPresetText reads back
// exactly: options by name, toggles as true/false, every other value as its
// number (a colour as its three parts), then modulate when it holds any.
std::string PresetText(const std::vector<HostParam>& params, const std::vector<float>& values,
                       const nlohmann::ordered_json& modulate);
