#pragma once
// A look's modulations as the show core's mappings, and back: each entry of
// a preset's "modulate", {"control", "source", "amount", "attack_ms",
// "release_ms"}, read against the plug-in's parameters, a mistake told as
// "FILE:LINE: what is wrong".
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/core/look.h"
#include "host/core/modulation.h"

// The mappings look's preset holds, after any already in out. False with a
// message, out unchanged.
bool ReadModulations(const std::vector<HostParam>& params, const Look& look, std::vector<Modulation>& out,
                     std::string* error);
// mappings as a preset's "modulate", which ReadModulations reads back to the same.
nlohmann::ordered_json ModulationsJson(const std::vector<Modulation>& mappings);
