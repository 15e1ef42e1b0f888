#pragma once
// The filter's property sheet: the effect library's path, the tempo, what was
// loaded (or why not), and one live control per parameter in the effect's groups.
#include <obs.h>

#include <string>
#include <vector>

#include "obs/control_layout.h"

constexpr const char* kLibraryPathKey = "library_path";
constexpr const char* kBpmKey = "bpm";
// The audio source whose beat drives the effect, by name, or AudioBeat::kLink
// for a Link session; empty: none.
constexpr const char* kBeatSourceKey = "beat_source";

// Adds the effect's part of the sheet: a status line (error when failed) and
// the controls, grouped as the effect groups them.
void AddEffectControls(obs_properties_t* props, const std::vector<Control>& controls,
                       const std::string& status, bool failed);
// Removes what AddEffectControls added, before the library changes.
void RemoveEffectControls(obs_properties_t* props);

// "Beat from": none, an Ableton Link session or one of OBS's sources that has
// sound, and a line telling what is heard.
void AddBeatSourceList(obs_properties_t* props, const std::string& status);
