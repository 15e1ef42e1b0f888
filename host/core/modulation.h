#pragma once
// One mapping of the music onto a control, as VJ hosts have them: a control,
// a source, an amount (signed, a fraction of the control's range), and how
// fast it follows the source up (attack) and back down (release). Several may
// drive the same control; each adds to the control's own value.
#include <string>
#include <vector>

#include "host/core/modulation_sources.h"
#include "host/core/plugin_library.h"

struct Modulation {
    std::string control;  // the control's name as the plug-in gives it
    FFUInt32 index = 0;
    const ModulationSource* source = nullptr;
    float amount = 0.0f;        // -1 to 1 of the control's range
    float attackMs = 10.0f;     // 0 to kLongestEnvelopeMs
    float releaseMs = 200.0f;
};

// The slowest attack or release a mapping takes: longer than a bar at any tempo a show plays.
constexpr float kLongestEnvelopeMs = 10000.0f;

// Reads "CONTROL=SOURCE:AMOUNT[:ATTACK_MS[:RELEASE_MS]]" (--modulate), with
// the control found as --set finds it. False with what is wrong.
bool ParseModulation(const std::vector<HostParam>& params, const std::string& text, Modulation& out,
                     std::string* error);
// The same from its parts (a preset's entry, OBS's slot); false with what is wrong.
bool MakeModulation(const std::vector<HostParam>& params, const std::string& control,
                    const std::string& source, double amount, double attackMs, double releaseMs,
                    Modulation& out, std::string* error);
// The text ParseModulation reads back to the same mapping.
std::string ModulationText(const Modulation& m);
std::string ModulationText(const std::string& control, const std::string& source, float amount,
                           float attackMs, float releaseMs);
