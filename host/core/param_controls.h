#pragma once
// How any host turns an effect's declared parameters into controls, the same
// in the view's panel and in OBS's property sheet: the kind of control each
// parameter gets, a red, green and blue in a row folded into one colour, a
// value held within what its parameter declares, and how a name a user typed
// finds its parameter or option.
#include <cstddef>
#include <string>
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
// parameter is; a value that is not finite gives the default. Every way a
// user's value reaches an effect (a preset, --set, the view's panel, OBS's
// settings) goes through this.
float Conform(const HostParam& param, float value);

// Every parameter at its default, conformed.
std::vector<float> DefaultValues(const std::vector<HostParam>& params);

// Whether a toggle's value is on (the value Conform rounds to 1).
bool ToggleOn(float value);

// The option a value picks, rounded as Conform rounds it; options.size() when
// it picks none.
std::size_t OptionAt(const std::vector<std::string>& options, float value);

// The parameter of that name, or else of that name in any case; null when none.
const HostParam* FindParam(const std::vector<HostParam>& params, const std::string& name);

// The option of that name, or else of that name in any case; options.size()
// when none.
std::size_t FindOption(const std::vector<std::string>& options, const std::string& name);

// Names within a small edit distance of name (or holding it), closest first.
std::vector<std::string> CloseMatches(const std::vector<HostParam>& params, const std::string& name);
