#pragma once
// A filter's settings (OBS data, keyed by parameter name) as the effect's
// parameter values (by index), and the effect's defaults shown for unset keys.
#include <obs.h>

#include <vector>

#include "obs/control_layout.h"

// Makes every control's default the effect's default.
void SetControlDefaults(obs_data_t* settings, const std::vector<Control>& controls);
// Sets one control's value: v is one value, or a colour's red, green and blue.
void SetControlValue(obs_data_t* settings, const Control& c, const float v[3]);

// Values by parameter index (one per parameter of params); NaN where no
// control sets one. A key the user never set gives the effect's exact
// default; a value set is conformed to its parameter as every host does it.
std::vector<float> ReadControlValues(obs_data_t* settings, const std::vector<Control>& controls,
                                     const std::vector<HostParam>& params);
