#pragma once
// Parameter settings given by name, as a user types them: "--set NAME=VALUE"
// and preset files, resolved against the plug-in's own parameter table.
#include <string>
#include <vector>

#include "host/core/plugin_library.h"

struct ParamSetting {
    FFUInt32 index;
    float value;
};

struct SettingResult {
    std::vector<ParamSetting> settings;
    std::vector<std::string> warnings;  // values clamped into range
};

// The parameter of that name, or else of that name in any case; null when none.
const HostParam* FindParam(const std::vector<HostParam>& params, const std::string& name);

// The beat shows on screen only through this control: with it at 0 (its
// default, a preset's or a setting's) a beat from music changes nothing, which
// a user should be told rather than left to wonder.
constexpr const char* kBeatKickName = "Beat Kick";
inline bool BeatKickHides(float value) { return !(value > 0.001f); }
// The line a command prints then, else empty (also for a plug-in without
// the control).
std::string BeatHiddenWarning(const std::vector<HostParam>& params, const std::vector<ParamSetting>& settings);

// Resolves one NAME=VALUE. Option parameters take option names, toggles on/off,
// colours "#rrggbb" on the colour's name. False with a message (naming close
// matches for an unknown name) when it cannot be resolved.
bool ResolveSetting(const std::vector<HostParam>& params, const std::string& assignment,
                    SettingResult& result, std::string* error);

// Reads a JSON object of name → value (number, string or boolean) into
// NAME=VALUE assignments, in file order.
bool ReadPresetFile(const std::string& path, std::vector<std::string>& assignments,
                    std::string* error);

// Names within a small edit distance of name, closest first.
std::vector<std::string> CloseMatches(const std::vector<HostParam>& params, const std::string& name);
