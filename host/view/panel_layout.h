#pragma once
// What the panel shows, worked out from the plug-in's declared parameters
// alone, so it fits any FFGL 2 effect: its groups in order, one row per
// control as every host makes them (host/core/param_controls.h).
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/param_controls.h"
#include "host/core/param_descriptions.h"
#include "host/core/plugin_library.h"

struct PanelRow {
    ControlKind kind = ControlKind::Slider;
    FFUInt32 index = 0;  // the parameter (the red one of a colour)
    std::string label;
};

struct PanelGroup {
    std::string name;  // the plug-in's group (code 50); "Parameters" when it gave none
    std::vector<PanelRow> rows;
};

// Groups in the order their first parameter appears, rows in parameter order.
std::vector<PanelGroup> LayoutPanel(const std::vector<HostParam>& params);

// A random look: each value drawn within its range (options and toggles among
// their values), except parameters the descriptions keep out of random looks
// and those that hold no value.
std::vector<float> Randomised(const std::vector<HostParam>& params,
                              const std::vector<float>& current, std::uint32_t seed,
                              const ParamDescriptions& descriptions);
