/*
 * Prints what a plug-in says about itself and its parameters, either as one JSON document or as an
 * aligned text table. PrintPluginInfo reads the information and parameters once, then takes one of
 * the two paths. Both get the readable form of a default from DefaultText, so they word it alike.
 */
#include "host/commands/info_command.h"

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "host/core/param_controls.h"
#include "host/media/frame_output.h"

namespace {

// %g gives up to six significant digits and drops trailing zeros, so 0.5 prints as "0.5" and 1 as
// "1".
std::string Number(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

// An option shows its value with the label, such as "2 (Soft)", or the bare number when OptionAt
// finds no place in the list for it.
std::string DefaultText(const HostParam& p) {
    if (p.type == FF_TYPE_OPTION) {
        const std::size_t at = OptionAt(p.options, p.defaultValue);
        return at < p.options.size() ? Number(p.defaultValue) + " (" + p.options[at] + ")"
                                     : Number(p.defaultValue);
    }
    if (p.type == FF_TYPE_BOOLEAN) return ToggleOn(p.defaultValue) ? "on" : "off";
    return Number(p.defaultValue);
}

// Numbers each label by its place in the list, from 0: "0 Off, 1 On" with ", " as the separator.
std::string OptionsText(const HostParam& p, const char* separator) {
    std::string text;
    for (std::size_t i = 0; i < p.options.size(); ++i) {
        if (i) text += separator;
        text += std::to_string(i) + " " + p.options[i];
    }
    return text;
}

}  // namespace

void PrintPluginInfo(const PluginLibrary& library, bool json, std::ostream& out) {
    const HostPluginInfo& info = library.info();
    const std::vector<HostParam> params = library.QueryParams();
    const std::string version =
        std::to_string(info.versionMajor) + "." + std::to_string(info.versionMinor);
    const std::string api = std::to_string(info.apiMajor) + "." + std::to_string(info.apiMinor);

    if (json) {
        // The ordered kind keeps keys as inserted, where plain json would sort them by name.
        nlohmann::ordered_json doc;
        doc["id"] = info.uniqueId;
        doc["name"] = info.name;
        doc["version"] = version;
        doc["api"] = api;
        doc["description"] = info.description;
        doc["about"] = info.about;
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (const HostParam& p : params) {
            nlohmann::ordered_json row;
            row["index"] = p.index;
            row["name"] = p.name;
            row["type"] = ParamTypeName(p.type);
            row["group"] = p.group;
            row["default"] = p.defaultValue;
            row["default_text"] = DefaultText(p);
            row["min"] = p.min;
            row["max"] = p.max;
            row["options"] = p.options;
            rows.push_back(row);
        }
        doc["parameters"] = rows;
        // fxhost's own look, for scripts that lay its pictures out as it does.
        doc["fxhost"] = {{"stage_grey", StageGreyText()}};
        out << doc.dump(2) << "\n";
        return;
    }

    out << info.name << " (" << info.uniqueId << ") version " << version << ", FFGL API " << api
        << ", effect\n"
        << info.description << "\n"
        << info.about << "\n\n"
        << params.size() << " parameters:\n";
    // A row longer than 255 characters is cut by snprintf. The option list is streamed separately
    // below, so its length does not count against this buffer.
    char line[256];
    std::snprintf(line, sizeof line, "%3s  %-20s %-9s %-10s %-22s %s\n", "#", "name", "type",
                  "group", "default", "range");
    out << line;
    for (const HostParam& p : params) {
        // The widths must match the heading's above. They pad but do not cut, so a name over 20
        // characters pushes the rest of its row to the right.
        std::snprintf(line, sizeof line, "%3u  %-20s %-9s %-10s %-22s %s to %s", p.index,
                      p.name.c_str(), ParamTypeName(p.type), p.group.c_str(),
                      DefaultText(p).c_str(), Number(p.min).c_str(), Number(p.max).c_str());
        out << line;
        if (!p.options.empty()) out << "  [" << OptionsText(p, ", ") << "]";
        out << "\n";
    }
}
