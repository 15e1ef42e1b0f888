#pragma once
// What each control of a plug-in does, in words, for hosts to show beside the
// control (a tooltip, a long description). The words live in one JSON file
// that ships beside the programs; inside it, each plug-in's entries sit under
// its four-character ID and each description under the parameter's name.
#include <filesystem>
#include <string>
#include <vector>

constexpr const char* kDescriptionsFileName = "parameter-descriptions.json";

struct OptionDescription {
    std::string name;
    std::string text;
};

struct ParamDescription {
    std::string name;
    std::string text;
    std::vector<OptionDescription> options;  // option lists only, in option order
};

class ParamDescriptions {
public:
    // Reads the first of files that exists. No file at all is no error (the
    // controls simply go without words); a file that is not valid is.
    bool Load(const std::vector<std::filesystem::path>& files, const std::string& pluginId,
              std::string* error);
    // The parameter's description, or null when the file has none.
    const ParamDescription* Find(const std::string& name) const;
    // The description, then a line per option: what a tooltip shows; empty
    // when there is no description.
    std::string HelpText(const std::string& name) const;

private:
    std::vector<ParamDescription> params_;
};

// The files to try, in order: the descriptions file in folder (where a release
// puts it beside the program), then the project's own in a build tree.
std::vector<std::filesystem::path> DescriptionFiles(const std::filesystem::path& folder);
