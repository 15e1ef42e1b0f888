#pragma once
// "Music moves controls" in the filter's sheet: a few slots, each a control,
// a source, an amount, an attack and a release, fed by the audio source the
// beat follows. What they hold becomes the show core's mappings.
#include <obs.h>

#include <string>
#include <vector>

#include "host/core/modulation.h"
#include "obs/control_layout.h"

constexpr int kModulationSlots = 4;

// The settings key of a slot's field ("control", "source", "amount",
// "attack", "release"), slot counted from 1.
std::string SlotKey(int slot, const char* field);

// Adds the slots as a group, listing the controls that hold a value.
void AddModulationSlots(obs_properties_t* props, const std::vector<Control>& controls);
void SetModulationDefaults(obs_data_t* settings);
// Puts mappings in the first slots and empties the rest.
void WriteModulationSlots(obs_data_t* settings, const std::vector<Modulation>& mappings);
// The mappings the slots hold (a slot with no control or source is empty);
// what cannot be made into one is told in problems.
std::vector<Modulation> ReadModulationSlots(obs_data_t* settings, const std::vector<HostParam>& params,
                                            std::vector<std::string>* problems);
