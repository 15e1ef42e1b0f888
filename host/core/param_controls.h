#pragma once
// How any host turns an effect's declared parameters into controls, the same
// in the view's panel and in OBS's property sheet: the kind of control each
// parameter gets, a red, green and blue in a row folded into one colour, and
// a value held within what its parameter declares.
#include <cstddef>
#include <vector>

#include "host/core/plugin_library.h"

// Event: a button that fires for one frame. None: a value that is not a float
// a control can hold (text, file, buffer).
enum class ControlKind { Slider, Integer, Options, Toggle, Colour, Event, None };

// One control: its kind and the parameter it edits (the red one of a colour).
struct ParamControl {
    ControlKind kind = ControlKind::Slider;
    FFUInt32 index = 0;
};

// Whether params[i] is a red followed by its green and blue.
bool StartsColour(const std::vector<HostParam>& params, std::size_t i);

// The control one parameter gets on its own (a colour needs the triple). An
// option list without names is picked by number.
ControlKind ControlKindOf(const HostParam& param);

// One control per parameter in parameter order, each colour triple as one.
std::vector<ParamControl> ParamControls(const std::vector<HostParam>& params);

// Whether the kind holds a value a look keeps (not an event, not None).
bool HoldsValue(ControlKind kind);

// Whether the parameter's values are whole numbers (options, toggles,
// integers, events).
bool WholeValued(const HostParam& param);

// value clamped to min..max, taken in either order.
float WithinRange(float value, float min, float max);

// A value as a control holds it: within the declared range, whole where the
// parameter is; a value that is not finite gives the default.
float Conform(const HostParam& param, float value);
