/*
 * Resolves a preset value to a file path and lists the presets that can be named. FindPreset first
 * sorts paths from names, then tries the folders in the order given; PresetFolders supplies that
 * order. When nothing matches, it calls PresetNames on the same folders to fill the message.
 * IsPresetName guards both the lookup and the listing, so names that could not be asked for are
 * not offered.
 */
#include "host/core/preset_lookup.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "host/platform/platform.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtension = ".json";

// Both separators count on each platform, so a Windows-style path is never taken for a name.
bool HasSeparator(const std::string& value) {
    return value.find('/') != std::string::npos || value.find('\\') != std::string::npos;
}

bool EndsWithJson(const std::string& value) {
    const std::string suffix = kExtension;
    if (value.size() < suffix.size()) return false;
    std::string tail = value.substr(value.size() - suffix.size());
    // The ending matches in any case, so "Look.JSON" is a path too. The unsigned char matters
    // because tolower is undefined for negative values.
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == suffix;
}

}  // namespace

std::vector<fs::path> PresetFolders() {
    std::vector<fs::path> folders;
    const fs::path beside = platform::ExecutableFolder();
    if (!beside.empty()) folders.push_back(beside / "presets");
#if defined(FXHOST_PROJECT_PRESETS)
    folders.push_back(FXHOST_PROJECT_PRESETS);
#endif
    return folders;
}

bool IsPresetName(const std::string& value) {
    // Spaces are allowed inside a name but not at its ends; testing for empty first keeps front()
    // and back() valid.
    if (value.empty() || value.front() == ' ' || value.back() == ' ') return false;
    return std::all_of(value.begin(), value.end(), [](unsigned char c) {
        return std::isalnum(c) || c == ' ' || c == '-' || c == '_';
    });
}

bool FindPreset(const std::string& value, const std::vector<fs::path>& folders, fs::path& file,
                std::string* error) {
    if (HasSeparator(value) || EndsWithJson(value)) {
        // A path is passed on without checking that it exists; that is left to whoever opens it.
        file = value;
        return true;
    }
    if (!IsPresetName(value)) {
        if (error)
            *error = "\"" + value +
                     "\" is not a preset name (letters, digits, spaces, '-' and '_') nor a .json path";
        return false;
    }
    for (const fs::path& folder : folders) {
        const fs::path candidate = folder / (value + kExtension);
        std::error_code failure;
        // The first folder holding the name wins, so a preset there hides one of the same name in
        // a later folder.
        if (fs::is_regular_file(candidate, failure)) {
            file = candidate;
            return true;
        }
    }
    if (error) {
        *error = "no preset named \"" + value + "\"";
        const std::vector<std::string> names = PresetNames(folders);
        if (names.empty()) {
            *error += ": no presets folder was found";
        } else {
            *error += "; presets:";
            for (const std::string& name : names) *error += " \"" + name + "\"";
        }
    }
    return false;
}

std::vector<std::string> PresetNames(const std::vector<fs::path>& folders) {
    std::vector<std::string> names;
    for (const fs::path& folder : folders) {
        std::error_code failure;
        // A folder that cannot be opened sets failure and is skipped, and the remaining folders
        // are still listed.
        for (fs::directory_iterator it(folder, failure), end; !failure && it != end;
             it.increment(failure)) {
            const fs::path& path = it->path();
            if (path.extension() == kExtension && IsPresetName(path.stem().string()))
                names.push_back(path.stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    // unique removes neighbours only, so the sort has to come first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}
