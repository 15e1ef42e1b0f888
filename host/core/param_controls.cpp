/*
 * Decides which control each parameter gets, holds values to what the parameter declares, and
 * matches typed names to parameters and options. Kinds come from the declared type, with red,
 * green and blue in a row folded into one control. Conform is the shared rule for values, defaults
 * included. Name lookup takes an exact match or else one in any case, and CloseMatches ranks near
 * misses by edit distance.
 */
#include "host/core/param_controls.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

std::string Lower(std::string text) {
    // tolower is undefined for most negative values, and a plain char can be negative, hence the
    // cast.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // One row stands in for the whole table: row[j] still holds the previous line's count,
            // row[j - 1] this line's, and diagonal the previous line's at j - 1. The old row[j] is
            // saved here because it is the next diagonal.
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// The first of names equal to name, else the first equal in any case; names.size() when none.
template <typename Names, typename NameOf>
std::size_t FindName(const Names& names, const std::string& name, NameOf nameOf) {
    // The exact pass covers the whole list first, so with "glow" listed before "Glow", typing
    // "Glow" finds the second.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (nameOf(names[i]) == name) return i;
    const std::string lower = Lower(name);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (Lower(nameOf(names[i])) == lower) return i;
    return names.size();
}

}  // namespace

bool StartsColour(const std::vector<HostParam>& params, std::size_t i) {
    // The bound is tested first so that the two entries after i are read only if they exist.
    return i + 2 < params.size() && params[i].type == FF_TYPE_RED &&
           params[i + 1].type == FF_TYPE_GREEN && params[i + 2].type == FF_TYPE_BLUE;
}

ControlKind ControlKindOf(const HostParam& p) {
    switch (p.type) {
        case FF_TYPE_BOOLEAN: return ControlKind::Toggle;
        case FF_TYPE_EVENT: return ControlKind::Event;
        case FF_TYPE_OPTION: return p.options.empty() ? ControlKind::Integer : ControlKind::Options;
        case FF_TYPE_INTEGER: return ControlKind::Integer;
        case FF_TYPE_TEXT:
        case FF_TYPE_FILE:
        case FF_TYPE_BUFFER: return ControlKind::None;
        default: return ControlKind::Slider;
    }
}

std::vector<ParamControl> ParamControls(const std::vector<HostParam>& params) {
    std::vector<ParamControl> controls;
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (StartsColour(params, i)) {
            controls.push_back({ControlKind::Colour, params[i].index});
            i += 2;
            continue;
        }
        controls.push_back({ControlKindOf(params[i]), params[i].index});
    }
    return controls;
}

bool HoldsValue(ControlKind kind) { return kind != ControlKind::Event && kind != ControlKind::None; }

bool WholeValued(const HostParam& p) {
    return p.type == FF_TYPE_OPTION || p.type == FF_TYPE_BOOLEAN || p.type == FF_TYPE_INTEGER ||
           p.type == FF_TYPE_EVENT;
}

float WithinRange(float value, float min, float max) {
    // std::clamp requires its low bound first, so a range declared backwards, such as 1 to 0, is
    // put in order here.
    return std::clamp(value, std::min(min, max), std::max(min, max));
}

float Conform(const HostParam& p, float value) {
    // NaN would pass through the clamp unchanged, so it is replaced first; the default is then
    // clamped and rounded like any other value.
    if (!std::isfinite(value)) value = p.defaultValue;
    value = WithinRange(value, p.min, p.max);
    return WholeValued(p) ? std::round(value) : value;
}

std::vector<float> DefaultValues(const std::vector<HostParam>& params) {
    std::vector<float> values;
    for (const HostParam& p : params) values.push_back(Conform(p, p.defaultValue));
    return values;
}

bool ToggleOn(float value) { return value >= 0.5f; }

std::size_t OptionAt(const std::vector<std::string>& options, float value) {
    const float at = std::round(value);
    // Negated so that NaN also picks nothing. With three options, 2.4 picks index 2, while 2.5
    // rounds to 3 and picks none.
    if (!(at >= 0.0f) || at >= static_cast<float>(options.size())) return options.size();
    return static_cast<std::size_t>(at);
}

const HostParam* FindParam(const std::vector<HostParam>& params, const std::string& name) {
    const std::size_t i =
        FindName(params, name, [](const HostParam& p) -> const std::string& { return p.name; });
    return i < params.size() ? &params[i] : nullptr;
}

std::size_t FindOption(const std::vector<std::string>& options, const std::string& name) {
    return FindName(options, name, [](const std::string& o) -> const std::string& { return o; });
}

std::vector<std::string> CloseMatches(const std::vector<HostParam>& params, const std::string& name) {
    std::vector<std::pair<std::size_t, std::string>> scored;
    const std::string lower = Lower(name);
    for (const HostParam& p : params) {
        const std::string candidate = Lower(p.name);
        const std::size_t distance = EditDistance(lower, candidate);
        const bool contains = !lower.empty() && (candidate.find(lower) != std::string::npos ||
                                                 lower.find(candidate) != std::string::npos);
        // Two edits are allowed for short names and a third of the typed length for longer ones,
        // so 12 letters allow 4. A name that holds the other ranks as distance 0.
        if (distance <= std::max<std::size_t>(2, lower.size() / 3) || contains)
            scored.emplace_back(contains ? 0 : distance, p.name);
    }
    // A stable sort keeps names at equal distance in parameter order.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (const auto& s : scored) names.push_back(s.second);
    return names;
}
