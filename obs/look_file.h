#pragma once
// The filter's settings as a look file: the same JSON presets as fxhost render
// and view read and write (controls by name, "modulate" for the music
// slots), loaded into the settings or saved from them.
#include <obs.h>

#include <string>
#include <vector>

#include "obs/control_layout.h"

constexpr const char* kLoadLookKey = "look_load";
constexpr const char* kSaveLookKey = "look_save";

// Sets the controls the preset at path names, and the music slots to its
// mappings (the others emptied). False with what is wrong (FILE:LINE: ...).
bool LoadLook(const std::string& path, obs_data_t* settings, const std::vector<Control>& controls,
              const std::vector<HostParam>& params, std::string* error);
// Writes every control's value and the slots' mappings as a preset at path.
bool SaveLook(const std::string& path, obs_data_t* settings, const std::vector<Control>& controls,
              const std::vector<HostParam>& params, std::string* error);
