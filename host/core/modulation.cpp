/*
 * Turns a control, a source and three numbers into a checked mapping, from text or from separate
 * parts, and writes a mapping back as text. ParseModulation splits the text and fills in times
 * left out, then hands the pieces to MakeModulation, which checks names and ranges. Both return
 * false on a mistake, with a message if error is given, and leave out as it was.
 */
#include "host/core/modulation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/core/look.h"
#include "host/core/param_controls.h"

namespace {

bool ParseNumber(const std::string& text, double& value) {
    // strtod reads nothing from an empty string and leaves end on its terminator, so without this
    // test "" would pass as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // Trailing characters fail, as in "0.5x", and so do inf, nan and an overflow such as 1e999.
    return end && *end == '\0' && std::isfinite(value);
}

std::vector<std::string> Split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    // i runs one past the last character so that the final part is pushed too: "bass:" gives
    // "bass" and "", which then fails as a number.
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == at) {
            parts.push_back(text.substr(from, i - from));
            from = i + 1;
        }
    return parts;
}

}  // namespace

bool MakeModulation(const std::vector<HostParam>& params, const std::string& control,
                    const std::string& source, double amount, double attackMs, double releaseMs,
                    Modulation& out, std::string* error) {
    const auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const HostParam* p = FindParam(params, control);
    if (!p) return fail(UnknownParam(params, control));
    if (!HoldsValue(ControlKindOf(*p)))
        return fail("\"" + p->name + "\" holds no value the music can move");
    const ModulationSource* s = FindModulationSource(source);
    if (!s) return fail("no modulation source \"" + source + "\" (there are " + ModulationSourceNames() + ")");
    // Negated so that NaN, for which both comparisons are false, is refused too.
    if (!(amount >= -1.0 && amount <= 1.0)) return fail("a modulation's amount is -1 to 1 of the control's range");
    for (double ms : {attackMs, releaseMs})
        if (!(ms >= 0.0 && ms <= kLongestEnvelopeMs)) {
            char why[96];
            std::snprintf(why, sizeof why, "attack and release are 0 to %.0f ms", kLongestEnvelopeMs);
            return fail(why);
        }
    // Written only once every check has passed. The name takes the plug-in's spelling, not the
    // caller's.
    out.control = p->name;
    out.index = p->index;
    out.source = s;
    out.amount = static_cast<float>(amount);
    out.attackMs = static_cast<float>(attackMs);
    out.releaseMs = static_cast<float>(releaseMs);
    return true;
}

bool ParseModulation(const std::vector<HostParam>& params, const std::string& text, Modulation& out,
                     std::string* error) {
    // The last '=' divides the text, so a control's name may itself hold '=' or ':'.
    const std::size_t equals = text.rfind('=');
    const std::vector<std::string> parts =
        equals == std::string::npos ? std::vector<std::string>() : Split(text.substr(equals + 1), ':');
    if (parts.size() < 2 || parts.size() > 4) {
        if (error) *error = "--modulate takes CONTROL=SOURCE:AMOUNT[:ATTACK_MS[:RELEASE_MS]], not \"" + text + "\"";
        return false;
    }
    const Modulation defaults;
    // Parts left out keep the defaults: "Glow=bass:0.5:20" gives 0.5, 20 and 200.
    double numbers[3] = {0.0, defaults.attackMs, defaults.releaseMs};
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (!ParseNumber(parts[i], numbers[i - 1])) {
            if (error) *error = "\"" + parts[i] + "\" in \"" + text + "\" is not a number";
            return false;
        }
    return MakeModulation(params, text.substr(0, equals), parts[0], numbers[0], numbers[1], numbers[2],
                          out, error);
}

std::string ModulationText(const std::string& control, const std::string& source, float amount,
                           float attackMs, float releaseMs) {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, ":%g:%g:%g", amount, attackMs, releaseMs);
    return control + "=" + source + numbers;
}

std::string ModulationText(const Modulation& m) {
    return ModulationText(m.control, m.source ? m.source->name : "", m.amount, m.attackMs, m.releaseMs);
}
