#pragma once
// What one frame hands the effect, whichever front end drives it: the host's
// time, the beat call when there is one (from the front end's BeatSource),
// and the control values to set before the frame.
#include <optional>
#include <vector>

#include "host/core/host_beat.h"
#include "host/core/param_settings.h"

struct FrameInputs {
    double time = 0.0;                  // host time in seconds
    std::optional<HostBeat> beat;       // code 38 when set
    std::vector<ParamSetting> controls; // values by parameter index; sent only where changed
};
