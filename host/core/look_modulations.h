#pragma once
// A look's modulations as the show core's mappings, and back: each entry of
// a preset's "modulate", {"control", "source", "amount", "attack_ms",
// "release_ms"}, read against the plug-in's parameters, a mistake told as
// "FILE:LINE: what is wrong".
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/core/look.h"
#include "host/core/preset_lookup.h"
#include "host/core/modulation.h"

// The mappings look's preset holds, after any already in out. False with a
// message, out unchanged.
bool ReadModulations(const std::vector<HostParam>& params, const Look& look, std::vector<Modulation>& out,
                     std::string* error);
// The look a command line gives: the preset (--preset: a name or a path;
// empty for none), then each NAME=VALUE (--set), then the preset's mappings
// and each CONTROL=SOURCE:AMOUNT... (--modulate). False with the first
// mistake; look's warnings say what was clamped.
bool ReadGivenLook(const std::vector<HostParam>& params, const std::string& preset,
                   const std::vector<std::string>& settings, const std::vector<std::string>& modulate,
                   Look& look, std::vector<Modulation>& mappings, std::string* error);
// mappings as a preset's "modulate", which ReadModulations reads back to the same.
nlohmann::ordered_json ModulationsJson(const std::vector<Modulation>& mappings);
