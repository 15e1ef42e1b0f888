/*
 * Turns one plug-in's entries in a JSON file into a list that the other methods search by name.
 * Load fills the list and must run before the lookups have anything to find; until then they
 * answer as for an undescribed control. Find is the shared lookup behind HelpText and Randomise,
 * while BeatControl scans for a flag instead. DescriptionFiles supplies the candidate paths that
 * Load takes in order.
 */
#include "host/core/param_descriptions.h"

#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

bool ParamDescriptions::Load(const std::vector<fs::path>& files, const std::string& pluginId,
                             std::string* error) {
    params_.clear();
    for (const fs::path& file : files) {
        std::error_code failure;
        // The error_code overload keeps a missing or unreadable path from throwing; the next
        // candidate is tried instead.
        if (!fs::is_regular_file(file, failure)) continue;
        std::ifstream in(file, std::ios::binary);
        try {
            const nlohmann::json doc = nlohmann::json::parse(in);
            const auto plugin = doc.find(pluginId);
            // The first file found settles the matter: a plug-in absent from it ends with an empty
            // list, and later files are not consulted.
            if (plugin == doc.end()) return true;
            for (const auto& [name, entry] : plugin->at("parameters").items()) {
                ParamDescription d;
                d.name = name;
                d.text = entry.at("text").get<std::string>();
                d.randomise = entry.value("randomise", true);
                d.showsBeat = entry.value("shows_beat", false);
                // Numbers and booleans are kept as their JSON text, so 0 becomes "0"; a string
                // goes in without the quotes dump() would add.
                if (const auto off = entry.find("off"); off != entry.end())
                    d.off = off->is_string() ? off->get<std::string>() : off->dump();
                if (const auto options = entry.find("options"); options != entry.end())
                    for (const auto& option : *options)
                        d.options.push_back({option.at("name").get<std::string>(),
                                             option.at("text").get<std::string>()});
                params_.push_back(std::move(d));
            }
        } catch (const nlohmann::json::exception& e) {
            // An entry that fails midway also drops those already read, so callers never see half
            // a list.
            params_.clear();
            if (error) *error = file.string() + ": " + e.what();
            return false;
        }
        return true;
    }
    return true;
}

const ParamDescription* ParamDescriptions::Find(const std::string& name) const {
    for (const ParamDescription& d : params_)
        if (d.name == name) return &d;
    return nullptr;
}

std::string ParamDescriptions::HelpText(const std::string& name) const {
    const ParamDescription* d = Find(name);
    if (!d) return "";
    std::string text = d->text;
    // With options, this newline and the one opening each option leave a blank line after the
    // description.
    if (!d->options.empty()) text += "\n";
    for (const OptionDescription& o : d->options) text += "\n" + o.name + ": " + o.text;
    return text;
}

bool ParamDescriptions::Randomise(const std::string& name) const {
    const ParamDescription* d = Find(name);
    return !d || d->randomise;
}

std::string ParamDescriptions::BeatControl() const {
    for (const ParamDescription& d : params_)
        if (d.showsBeat) return d.name;
    return "";
}

std::vector<fs::path> DescriptionFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    // An empty folder joined with the file name would give a relative path, looked up in the
    // working directory.
    if (!folder.empty()) files.push_back(folder / kDescriptionsFileName);
#if defined(FXHOST_PROJECT_DESCRIPTIONS)
    files.push_back(FXHOST_PROJECT_DESCRIPTIONS);
#endif
    return files;
}
