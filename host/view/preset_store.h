#pragma once
// Looks on disk: the current settings saved as the JSON object `fxhost render
// --preset` reads, loaded back through the same name resolution, and the
// presets found in the folders a user keeps them in.
#include <filesystem>
#include <string>
#include <vector>

#include "host/core/plugin_library.h"

// name → value in parameter order: option parameters by option name, toggles
// as true/false, everything else as the number itself (a colour as its three
// components), so that what is loaded is exactly what was saved.
std::string PresetText(const std::vector<HostParam>& params, const std::vector<float>& values);

// Writes PresetText to path (atomically); false with a message.
bool SavePreset(const std::string& path, const std::vector<HostParam>& params,
                const std::vector<float>& values, std::string* error);

// Applies a preset over values (parameters it does not name keep theirs);
// values outside a range are clamped and reported in warnings.
bool LoadPreset(const std::string& path, const std::vector<HostParam>& params,
                std::vector<float>& values, std::vector<std::string>* warnings, std::string* error);

// The .json files directly inside the folders that exist (PresetFolders() of
// preset_lookup.h: beside the executable, then the project's), sorted by name
// per folder, a folder named twice listed once.
std::vector<std::string> FindPresets(const std::vector<std::filesystem::path>& folders);
