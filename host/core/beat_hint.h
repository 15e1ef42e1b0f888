#pragma once
// An effect shows the host's beat only through the control its descriptions
// mark ("shows_beat"): with that control at the bottom of its range a beat
// from music changes nothing, which a user should be told rather than left
// to wonder. Every front end that follows music says it in these words.
#include <string>
#include <vector>

#include "host/core/param_descriptions.h"
#include "host/core/plugin_library.h"

// The line to show while the beat follows music, when the marked control is
// at the bottom of its range in values (by parameter index; a value missing
// or not finite counts as its default); empty when it is up, or when no
// control of params is marked. withSet adds the --set that turns it up.
std::string BeatHiddenHint(const ParamDescriptions& descriptions, const std::vector<HostParam>& params,
                           const std::vector<float>& values, bool withSet);
