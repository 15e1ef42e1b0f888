#include "host/core/look.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "host/core/param_controls.h"
#include "host/core/preset_lookup.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool ParseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool ParseHexColour(const std::string& text, float rgb[3]) {
    std::string hex = text;
    if (!hex.empty() && hex[0] == '#') hex = hex.substr(1);
    if (hex.size() != 6 || !std::all_of(hex.begin(), hex.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        }))
        return false;
    for (std::size_t i = 0; i < 3; ++i)
        rgb[i] = static_cast<float>(std::strtol(hex.substr(i * 2, 2).c_str(), nullptr, 16)) / 255.0f;
    return true;
}

std::string Number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A value as a message shows it.
std::string Shown(const Json& value) {
    if (value.is_array()) return "an array";
    if (value.is_object()) return "an object";
    if (value.is_string()) return Quoted(value.get<std::string>());
    return value.dump();
}

// What a parameter takes, in words.
std::string Takes(const std::vector<HostParam>& params, const HostParam& p) {
    switch (ControlKindOf(p)) {
        case ControlKind::Options: return "an option's name or number";
        case ControlKind::Toggle: return "on or off";
        default: break;
    }
    // The red component stands for the whole colour: say both forms it takes.
    if (StartsColour(params, p.index)) return "a number (its red part) or a colour as #rrggbb";
    return "a number";
}

// The number clamped into the parameter's range (told in warnings when it was
// outside) and conformed.
float Clamped(const HostParam& p, double value, std::vector<std::string>& warnings) {
    // A JSON number may be beyond any float: it is then beyond the range too.
    const float f = std::fabs(value) > FLT_MAX ? std::copysign(INFINITY, static_cast<float>(value))
                                               : static_cast<float>(value);
    const float within = WithinRange(f, p.min, p.max);
    if (within != f)
        warnings.push_back(Quoted(p.name) + " = " + Number(value) + " is outside " + Number(p.min) +
                           " to " + Number(p.max) + "; clamped to " + Number(within));
    return Conform(p, within);
}

// The settings one given value (a JSON value; --set text comes as a string)
// makes for p: one, or three for a colour given as #rrggbb.
bool Resolve(const std::vector<HostParam>& params, const HostParam& p, const Json& given,
             std::vector<ParamSetting>& settings, std::vector<std::string>& warnings,
             std::string& error) {
    const ControlKind kind = ControlKindOf(p);
    double value = 0.0;
    if (given.is_string()) {
        const std::string text = Trim(given.get<std::string>());
        if (kind == ControlKind::Options) {
            const std::size_t option = FindOption(p.options, text);
            if (option < p.options.size()) {
                settings.push_back({p.index, static_cast<float>(option)});
                return true;
            }
            if (!ParseNumber(text, value)) {
                error = "unknown option " + Quoted(text) + " for " + Quoted(p.name) + "; options:";
                for (std::size_t i = 0; i < p.options.size(); ++i)
                    error += (i ? ", " : " ") + Quoted(p.options[i]);
                return false;
            }
        } else if (kind == ControlKind::Toggle) {
            // The words a toggle takes, matched as option names are, in any case.
            static const std::vector<std::string> kOff = {"off", "false", "no"};
            static const std::vector<std::string> kOn = {"on", "true", "yes"};
            if (FindOption(kOn, text) < kOn.size()) {
                value = 1.0;
            } else if (FindOption(kOff, text) < kOff.size()) {
                value = 0.0;
            } else if (!ParseNumber(text, value)) {
                error = Quoted(p.name) + " takes on or off, not " + Quoted(text);
                return false;
            }
        } else if (!text.empty() && text[0] == '#' && StartsColour(params, p.index)) {
            float rgb[3];
            if (!ParseHexColour(text, rgb)) {
                error = Quoted(p.name) + " takes a colour as #rrggbb, not " + Quoted(text);
                return false;
            }
            for (FFUInt32 c = 0; c < 3; ++c) settings.push_back({p.index + c, rgb[c]});
            return true;
        } else if (!ParseNumber(text, value)) {
            error = Quoted(p.name) + " takes " + Takes(params, p) + ", not " + Quoted(text);
            return false;
        }
    } else if (given.is_boolean() && kind == ControlKind::Toggle) {
        value = given.get<bool>() ? 1.0 : 0.0;
    } else if (given.is_number()) {
        value = given.get<double>();
    } else {
        error = Quoted(p.name) + " takes " + Takes(params, p) + ", not " + Shown(given);
        return false;
    }
    settings.push_back({p.index, Clamped(p, value, warnings)});
    return true;
}

// Where the pieces of a JSON text are. The text has parsed already, so the
// scan only needs to step over strings and nesting; it never reads past the
// end whatever it is given.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t SkipSpace(const std::string& t, std::size_t i) {
    while (i < t.size() && IsSpace(t[i])) ++i;
    return i;
}

// From an opening quote to just past its closing one.
std::size_t SkipString(const std::string& t, std::size_t i) {
    for (++i; i < t.size(); ++i) {
        if (t[i] == '\\') ++i;
        else if (t[i] == '"') return i + 1;
    }
    return t.size();
}

// From the first character of a value to just past it; iterative, so that
// deep nesting costs no stack.
std::size_t SkipValue(const std::string& t, std::size_t i) {
    std::size_t depth = 0;
    while (i < t.size()) {
        const char c = t[i];
        if (c == '"') {
            i = SkipString(t, i);
            if (depth == 0) return i;
        } else if (c == '{' || c == '[') {
            ++depth;
            ++i;
        } else if (c == '}' || c == ']') {
            if (depth == 0) return i;
            ++i;
            if (--depth == 0) return i;
        } else if (depth == 0) {
            while (i < t.size() && !IsSpace(t[i]) && t[i] != ',' && t[i] != '}' && t[i] != ']') ++i;
            return i;
        } else {
            ++i;
        }
    }
    return i;
}

struct Member {
    std::size_t key = 0, keyEnd = 0, value = 0, valueEnd = 0;
};

// The members of the object whose '{' is at i, in the text's order (a name
// given twice is there twice).
std::vector<Member> Members(const std::string& t, std::size_t i) {
    std::vector<Member> members;
    for (i = SkipSpace(t, i + 1); i < t.size() && t[i] == '"';) {
        Member m;
        m.key = i;
        m.keyEnd = i = SkipString(t, i);
        i = SkipSpace(t, i);
        if (i < t.size() && t[i] == ':') ++i;
        m.value = i = SkipSpace(t, i);
        m.valueEnd = i = SkipValue(t, i);
        members.push_back(m);
        i = SkipSpace(t, i);
        if (i >= t.size() || t[i] != ',') break;
        i = SkipSpace(t, i + 1);
    }
    return members;
}

// Where each element of the array whose '[' is at i starts.
std::vector<std::size_t> Elements(const std::string& t, std::size_t i) {
    std::vector<std::size_t> starts;
    for (i = SkipSpace(t, i + 1); i < t.size() && t[i] != ']';) {
        starts.push_back(i);
        i = SkipSpace(t, SkipValue(t, i));
        if (i >= t.size() || t[i] != ',') break;
        i = SkipSpace(t, i + 1);
    }
    return starts;
}

// A preset is an object of values and a list of small objects: nothing in
// one is nested more than a few levels. Far deeper text would only cost
// stack in the JSON library's copies and comparisons.
constexpr std::size_t kDeepest = 16;

// Where the text first opens a bracket deeper than kDeepest; npos when it never does.
std::size_t TooDeep(const std::string& t) {
    std::size_t depth = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '"') {
            i = SkipString(t, i) - 1;
        } else if (t[i] == '{' || t[i] == '[') {
            if (++depth > kDeepest) return i;
        } else if ((t[i] == '}' || t[i] == ']') && depth > 0) {
            --depth;
        }
    }
    return std::string::npos;
}

// The line (from 1) of the byte at; past the end, the last line with text.
int LineAt(const std::string& t, std::size_t at) {
    if (at >= t.size()) {
        at = t.size();
        while (at > 0 && IsSpace(t[at - 1])) --at;
        if (at > 0) --at;
    }
    return 1 + static_cast<int>(std::count(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// nlohmann's parse message without its own id and position, which the file
// and line given before it replace.
std::string ParseReason(const std::string& what) {
    const std::size_t start = what.find("parse error");
    const std::size_t colon = start == std::string::npos ? start : what.find(": ", start);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

}  // namespace

std::string UnknownParam(const std::vector<HostParam>& params, const std::string& name) {
    std::string message = "unknown parameter " + Quoted(name);
    const std::vector<std::string> close = CloseMatches(params, name);
    if (!close.empty()) {
        message += " (did you mean";
        for (std::size_t i = 0; i < close.size() && i < 5; ++i)
            message += (i ? ", " : " ") + Quoted(close[i]);
        message += "?)";
    }
    return message;
}

bool ResolveSetting(const std::vector<HostParam>& params, const std::string& assignment,
                    Look& look, std::string* error) {
    const std::size_t eq = assignment.find('=');
    if (eq == std::string::npos) {
        if (error) *error = "setting " + Quoted(assignment) + " is not NAME=VALUE";
        return false;
    }
    const std::string name = Trim(assignment.substr(0, eq));
    const HostParam* p = FindParam(params, name);
    if (!p) {
        if (error) *error = UnknownParam(params, name);
        return false;
    }
    std::string why;
    if (!Resolve(params, *p, Json(assignment.substr(eq + 1)), look.settings, look.warnings, why)) {
        if (error) *error = why;
        return false;
    }
    return true;
}

bool ReadPresetText(const std::string& text, const std::string& file,
                    const std::vector<HostParam>& params, Look& look, std::string* error) {
    const auto fail = [&](std::size_t at, const std::string& what) {
        if (error) *error = file + ":" + std::to_string(LineAt(text, at)) + ": " + what;
        return false;
    };
    if (const std::size_t deep = TooDeep(text); deep != std::string::npos)
        return fail(deep, "nested deeper than " + std::to_string(kDeepest) + " levels");
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        return fail(e.byte > 0 ? e.byte - 1 : 0, "not valid JSON: " + ParseReason(e.what()));
    } catch (const nlohmann::json::exception& e) {
        return fail(0, std::string("not valid JSON: ") + e.what());
    }
    // A byte-order mark is no part of the value.
    const std::size_t root = SkipSpace(text, text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0);
    if (!doc.is_object()) return fail(root, "a preset must be a JSON object of name: value");

    Look read = look;
    read.file = file;
    for (const Member& m : Members(text, root)) {
        std::string name;
        Json value;
        try {
            name = Json::parse(text.substr(m.key, m.keyEnd - m.key)).get<std::string>();
            value = Json::parse(text.substr(m.value, m.valueEnd - m.value));
        } catch (const nlohmann::json::exception& e) {
            // The scan and the parser disagree: say so rather than guess.
            return fail(m.key, std::string("cannot read this entry: ") + e.what());
        }
        if (name == kModulateKey) {
            if (!value.is_array())
                return fail(m.key, Quoted(name) + " takes an array of modulations, not " + Shown(value));
            read.modulate = value;
            read.modulateLines.clear();
            for (std::size_t at : Elements(text, m.value)) read.modulateLines.push_back(LineAt(text, at));
            continue;
        }
        const HostParam* p = FindParam(params, name);
        if (!p) return fail(m.key, UnknownParam(params, name));
        std::vector<std::string> warnings;
        std::string why;
        if (!Resolve(params, *p, value, read.settings, warnings, why)) return fail(m.key, why);
        for (const std::string& w : warnings)
            read.warnings.push_back(file + ":" + std::to_string(LineAt(text, m.key)) + ": " + w);
    }
    look = std::move(read);
    return true;
}

bool ReadPreset(const std::string& value, const std::vector<fs::path>& folders,
                const std::vector<HostParam>& params, Look& look, std::string* error) {
    fs::path path;
    if (!FindPreset(value, folders, path, error)) return false;
    std::error_code failure;
    std::ifstream in(path, std::ios::binary);
    if (!fs::is_regular_file(path, failure) || !in) {
        if (error) *error = "cannot read preset " + path.string();
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadPresetText(text, path.string(), params, look, error);
}

std::vector<float> LookValues(const std::vector<HostParam>& params, const Look& look) {
    std::vector<float> values = DefaultValues(params);
    for (const ParamSetting& s : look.settings)
        if (s.index < values.size()) values[s.index] = s.value;
    return values;
}

std::string PresetText(const std::vector<HostParam>& params, const std::vector<float>& values,
                       const nlohmann::ordered_json& modulate) {
    Json json = Json::object();
    for (std::size_t i = 0; i < params.size() && i < values.size(); ++i) {
        const HostParam& p = params[i];
        const float v = values[i];
        switch (ControlKindOf(p)) {
            case ControlKind::Options: {
                // By name, unless the name would read back as another option.
                const std::size_t option = OptionAt(p.options, v);
                if (option < p.options.size() && !p.options[option].empty() &&
                    FindOption(p.options, p.options[option]) == option) {
                    json[p.name] = p.options[option];
                    continue;
                }
                break;
            }
            case ControlKind::Toggle: json[p.name] = ToggleOn(v); continue;
            case ControlKind::Event:
            case ControlKind::None: continue;  // not a float setting: a look does not hold it
            default: break;
        }
        // A float widened to double prints the shortest text that reads
        // back as the same double, hence the same float.
        json[p.name] = static_cast<double>(v);
    }
    if (modulate.is_array() && !modulate.empty()) json[kModulateKey] = modulate;
    return json.dump(2) + "\n";
}
