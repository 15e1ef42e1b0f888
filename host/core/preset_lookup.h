#pragma once
// Which file `--preset VALUE` means. A value with a folder separator, or one
// ending in .json, is a path; anything else is a preset's name, looked up as
// NAME.json in the presets folders.
#include <filesystem>
#include <string>
#include <vector>

// The folders searched for named presets, in order: presets/ beside the
// executable (where a release unpacks them), then the project's own.
std::vector<std::filesystem::path> PresetFolders();

// True for a value that names a preset rather than a file: letters, digits,
// spaces, '-' and '_' only, so a name can never reach outside its folder.
bool IsPresetName(const std::string& value);

// The file to read for value, or false with a message that lists the presets
// found when a name matches none.
bool FindPreset(const std::string& value, const std::vector<std::filesystem::path>& folders,
                std::filesystem::path& file, std::string* error);

// The names of the presets in folders, sorted, each once.
std::vector<std::string> PresetNames(const std::vector<std::filesystem::path>& folders);
