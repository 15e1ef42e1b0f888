#pragma once
// What each control of a plug-in does, in words, for hosts to show beside the
// control (a tooltip, a long description), and what a generic host cannot
// learn from the parameter table: whether a random look may change it, the
// value that switches its stage off, and which control shows the beat. It
// lives in one JSON file that ships beside the programs; inside it, each
// plug-in's entries sit under its four-character ID and each description
// under the parameter's name.
#include <filesystem>
#include <string>
#include <utility>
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
    bool randomise = true;  // false: a user's choice (strength, cost) a random look keeps
    std::string off;        // the value that switches its stage off, as NAME=VALUE takes it; empty: none
    bool showsBeat = false;  // the control through which the host's beat shows (beat_hint.h)
};

class ParamDescriptions {
public:
    ParamDescriptions() = default;
    explicit ParamDescriptions(std::vector<ParamDescription> params) : params_(std::move(params)) {}
    // Reads the first of files that exists. No file at all is no error (the
    // controls simply go without words); a file that is not valid is.
    bool Load(const std::vector<std::filesystem::path>& files, const std::string& pluginId,
              std::string* error);
    // The parameter's description, or null when the file has none.
    const ParamDescription* Find(const std::string& name) const;
    // The description, then a line per option: what a tooltip shows; empty
    // when there is no description.
    std::string HelpText(const std::string& name) const;
    // Whether a random look may change the parameter (yes when undescribed).
    bool Randomise(const std::string& name) const;
    // The name of the control the beat shows through; empty when none is marked.
    std::string BeatControl() const;
    // Every description, in the file's order of names.
    const std::vector<ParamDescription>& all() const { return params_; }

private:
    std::vector<ParamDescription> params_;
};

// The files to try, in order: the descriptions file in folder (where a release
// puts it beside the program), then the project's own in a build tree.
std::vector<std::filesystem::path> DescriptionFiles(const std::filesystem::path& folder);
