#pragma once
// Looks on disk for the view: the current values saved as the preset text
// `fxhost render --preset` reads (host/core/look.h writes it, the reader's
// own format), and the presets found in the folders a user keeps them in.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/core/plugin_library.h"

// Writes PresetText (with the look's modulations, unchanged) to path,
// atomically; false with a message.
bool SavePreset(const std::string& path, const std::vector<HostParam>& params,
                const std::vector<float>& values, const nlohmann::ordered_json& modulate,
                std::string* error);

// The .json files directly inside the folders that exist (PresetFolders() of
// preset_lookup.h: beside the executable, then the project's), sorted by name
// per folder, a folder named twice listed once.
std::vector<std::string> FindPresets(const std::vector<std::filesystem::path>& folders);
