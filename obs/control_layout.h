#pragma once
// The controls OBS shows for an effect, made by the rules every host shares
// (host/core/param_controls.h), with what OBS needs beside them. Each control
// is saved under its parameter's name, so saved settings survive an effect
// update that reorders parameters.
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/param_controls.h"
#include "host/core/param_descriptions.h"
#include "host/core/plugin_library.h"

struct Control {
    ControlKind kind = ControlKind::Slider;
    std::string key;    // the settings key: "param:" and the parameter's name
    std::string label;  // the parameter's name
    std::string group;  // the effect's group, empty for none
    FFUInt32 index = 0;  // the parameter (the red one of a colour)
    float min = 0.0f, max = 1.0f;
    float defaults[3] = {0.0f, 0.0f, 0.0f};  // one value, or red, green and blue
    std::vector<std::string> options;
    std::string help;   // what the control does, from the descriptions file; may be empty
};

// How many parameters a control sets: a colour's three, else one.
inline std::size_t ControlParts(const Control& c) { return c.kind == ControlKind::Colour ? 3 : 1; }

// The controls in parameter order, but for those that hold no value (events,
// text, file and buffer parameters): an OBS setting is a value, never a
// trigger. Each takes its parameter's description as help (a colour: its red
// parameter's).
std::vector<Control> LayoutControls(const std::vector<HostParam>& params,
                                    const ParamDescriptions& descriptions = {});

// The settings key of a parameter name, and whether a key is one.
std::string ControlKey(const std::string& name);
bool IsControlKey(const char* key);

// An OBS colour (0xAABBGGRR) from red, green and blue in 0..1, and back.
std::uint32_t PackColour(const float rgb[3]);
void UnpackColour(std::uint32_t colour, float rgb[3]);
