/*
 * Turns settings written as text into parameter indices and float values. ReadPresetFile flattens
 * a JSON object into the same NAME=VALUE strings a user types, and ResolveSetting takes one such
 * string, finds its parameter and reads the value by the parameter's type. Results are appended,
 * so one SettingResult can gather many assignments, and BeatHiddenWarning can then judge the
 * gathered list. An assignment that fails to resolve adds nothing to the result.
 */
#include "host/core/param_settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/core/param_controls.h"

namespace {

std::string Lower(std::string text) {
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast to unsigned char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Levenshtein distance with one row of the table kept. After pass i, row[j] is the cost of turning
// the first i letters of a into the first j of b. A swap of neighbours counts as two edits, so
// "glwo" is 2 away from "glow".
std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous pass's value for j - 1, which the loop has already overwritten in row
        // by the time it is needed.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// The whole text must be one finite number: "0.5x", "inf" and "nan" are refused. On failure value
// keeps what it had.
bool ParseNumber(const std::string& text, float& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    value = static_cast<float>(v);
    return true;
}

bool ParseHexColour(const std::string& text, float rgb[3]) {
    std::string hex = text;
    if (!hex.empty() && hex[0] == '#') hex = hex.substr(1);
    // Digits are checked here because strtol would accept a sign or stop at a bad character
    // without complaint.
    if (hex.size() != 6 || !std::all_of(hex.begin(), hex.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        }))
        return false;
    // Two digits per component, scaled so that ff is 1: "#ff8000" gives 1, 128/255 (about 0.502)
    // and 0.
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<float>(std::strtol(hex.substr(static_cast<std::size_t>(i) * 2, 2).c_str(),
                                                nullptr, 16)) / 255.0f;
    return true;
}

std::string Number(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

void Clamp(const HostParam& p, float& value, SettingResult& result) {
    const float clamped = WithinRange(value, p.min, p.max);
    // Exact comparison is right here, since a value within range comes back unchanged.
    if (clamped == value) return;
    result.warnings.push_back("\"" + p.name + "\" = " + Number(value) + " is outside " +
                              Number(p.min) + " to " + Number(p.max) + "; clamped to " +
                              Number(clamped));
    value = clamped;
}

}  // namespace

// The exact pass runs first, so names that differ only in case can each still be reached. The
// pointer leads into params and lasts only as long as that vector is left alone.
const HostParam* FindParam(const std::vector<HostParam>& params, const std::string& name) {
    for (const HostParam& p : params)
        if (p.name == name) return &p;
    const std::string lower = Lower(name);
    for (const HostParam& p : params)
        if (Lower(p.name) == lower) return &p;
    return nullptr;
}

std::vector<std::string> CloseMatches(const std::vector<HostParam>& params, const std::string& name) {
    std::vector<std::pair<std::size_t, std::string>> scored;
    const std::string lower = Lower(name);
    for (const HostParam& p : params) {
        const std::string candidate = Lower(p.name);
        const std::size_t distance = EditDistance(lower, candidate);
        // Part of a name counts as a match however far apart the lengths are: "kick" finds "Beat
        // Kick". An empty name is excluded because every string contains it.
        const bool contains = !lower.empty() && (candidate.find(lower) != std::string::npos ||
                                                 lower.find(candidate) != std::string::npos);
        // Up to 8 letters allow 2 edits; beyond that a third of the length, so 12 letters allow 4.
        // Containment scores 0 and sorts ahead of near misspellings.
        if (distance <= std::max<std::size_t>(2, lower.size() / 3) || contains)
            scored.emplace_back(contains ? 0 : distance, p.name);
    }
    // A stable sort leaves equal scores in parameter order.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (const auto& s : scored) names.push_back(s.second);
    return names;
}

bool ResolveSetting(const std::vector<HostParam>& params, const std::string& assignment,
                    SettingResult& result, std::string* error) {
    // Only the first equals sign splits, so any later one stays part of the value.
    const std::size_t eq = assignment.find('=');
    if (eq == std::string::npos) {
        if (error) *error = "setting \"" + assignment + "\" is not NAME=VALUE";
        return false;
    }
    const std::string name = Trim(assignment.substr(0, eq));
    const std::string text = Trim(assignment.substr(eq + 1));
    const HostParam* p = FindParam(params, name);
    if (!p) {
        std::string message = "unknown parameter \"" + name + "\"";
        const std::vector<std::string> close = CloseMatches(params, name);
        if (!close.empty()) {
            message += "; did you mean";
            for (std::size_t i = 0; i < close.size() && i < 5; ++i)
                message += (i ? ", \"" : " \"") + close[i] + "\"";
            message += "?";
        }
        if (error) *error = message;
        return false;
    }

    float value = 0.0f;
    if (p->type == FF_TYPE_OPTION) {
        // Names are tried before numbers, so an option called "2" is chosen by its name, not as
        // position 2.
        const std::string lower = Lower(text);
        for (std::size_t i = 0; i < p->options.size(); ++i)
            if (Lower(p->options[i]) == lower) {
                // An option's value is its position in the list, so a match is in range already
                // and skips the clamp.
                result.settings.push_back({p->index, static_cast<float>(i)});
                return true;
            }
        if (!ParseNumber(text, value)) {
            std::string message = "unknown option \"" + text + "\" for \"" + p->name + "\"; options:";
            for (std::size_t i = 0; i < p->options.size(); ++i)
                message += (i ? ", \"" : " \"") + p->options[i] + "\"";
            if (error) *error = message;
            return false;
        }
    } else if (p->type == FF_TYPE_BOOLEAN) {
        // Words are tried first; anything else must be a number and goes on to the clamp.
        const std::string lower = Lower(text);
        if (lower == "on" || lower == "true" || lower == "yes") {
            value = 1.0f;
        } else if (lower == "off" || lower == "false" || lower == "no") {
            value = 0.0f;
        } else if (!ParseNumber(text, value)) {
            if (error) *error = "\"" + p->name + "\" takes on or off, not \"" + text + "\"";
            return false;
        }
    } else if (p->type == FF_TYPE_RED && !text.empty() && text[0] == '#') {
        float rgb[3];
        // The full triple is confirmed before values are given to the two indices after the red
        // one.
        if (!StartsColour(params, p->index) || !ParseHexColour(text, rgb)) {
            if (error) *error = "\"" + p->name + "\" takes a colour as #rrggbb, not \"" + text + "\"";
            return false;
        }
        for (FFUInt32 c = 0; c < 3; ++c) result.settings.push_back({p->index + c, rgb[c]});
        return true;
    } else if (!ParseNumber(text, value)) {
        // The red component stands for the whole colour: say both forms it takes.
        const char* takes = p->type == FF_TYPE_RED ? "takes a number (its red part) or a colour as #rrggbb"
                                                   : "takes a number";
        if (error) *error = "\"" + p->name + "\" " + takes + ", not \"" + text + "\"";
        return false;
    }
    // Numbers of every type, and toggles given as words, arrive here; an out-of-range one is
    // adjusted with a warning, not refused.
    Clamp(*p, value, result);
    result.settings.push_back({p->index, value});
    return true;
}

// Appends to assignments without clearing it, so several presets can be read into one list.
// Entries that come before an unusable value remain there when the read fails.
bool ReadPresetFile(const std::string& path, std::vector<std::string>& assignments,
                    std::string* error) {
    std::ifstream file(path);
    if (!file) {
        if (error) *error = "cannot read preset " + path;
        return false;
    }
    // The ordered type keeps the file's order of keys; the plain json type would sort them by
    // name.
    nlohmann::ordered_json json;
    try {
        file >> json;
    } catch (const std::exception& e) {
        if (error) *error = "preset " + path + " is not valid JSON: " + e.what();
        return false;
    }
    if (!json.is_object()) {
        if (error) *error = "preset " + path + " must be a JSON object of name: value";
        return false;
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        std::string value;
        // Each value is spelled as a user would type it, so ResolveSetting needs no separate path
        // for presets: true becomes "on" and 0.5 becomes "0.5".
        if (it->is_string()) value = it->get<std::string>();
        else if (it->is_boolean()) value = it->get<bool>() ? "on" : "off";
        else if (it->is_number()) value = it->dump();
        else {
            if (error) *error = "preset " + path + ": \"" + it.key() + "\" needs a number, name or colour";
            return false;
        }
        assignments.push_back(it.key() + "=" + value);
    }
    return true;
}

std::string BeatHiddenWarning(const std::vector<HostParam>& params, const std::vector<ParamSetting>& settings) {
    const HostParam* kick = FindParam(params, kBeatKickName);
    if (!kick) return "";
    // Starts from the default and lets the last matching setting win, so a preset's 0 followed by
    // a typed 1 counts as 1 and gives no warning.
    float value = kick->defaultValue;
    for (const ParamSetting& s : settings)
        if (s.index == kick->index) value = s.value;
    if (!BeatKickHides(value)) return "";
    const std::string name = std::string("\"") + kBeatKickName + "\"";
    return name + " is 0, so the beat will not show; add --set \"" + kBeatKickName + "=1\" to see it";
}
