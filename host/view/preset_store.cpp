/*
 * Saves a look as preset text through a temporary file renamed over the target, and lists the
 * preset files lying directly in a set of folders. The two share no state, so a caller that saves
 * into a listed folder must list again to see the new file.
 */
#include "host/view/preset_store.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/core/look.h"

namespace fs = std::filesystem;

bool SavePreset(const std::string& path, const std::vector<HostParam>& params,
                const std::vector<float>& values, const nlohmann::ordered_json& modulate,
                std::string* error) {
    const std::string text = PresetText(params, values, modulate);
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        if (error) *error = "cannot write preset " + path;
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing flushes what is still buffered, so a full disk may show only here; it runs even
    // after a short write, to release the handle.
    const bool closed = std::fclose(file) == 0;
    std::error_code failure;
    // The rename waits for a complete write and close, so a failed save leaves an earlier preset
    // as it was.
    if (!written || !closed || (fs::rename(temporary, path, failure), failure)) {
        fs::remove(temporary, failure);
        if (error) *error = "cannot write preset " + path;
        return false;
    }
    return true;
}

std::vector<std::string> FindPresets(const std::vector<fs::path>& folders) {
    std::vector<std::string> found;
    std::vector<fs::path> seen;
    for (const fs::path& folder : folders) {
        std::error_code failure;
        if (!fs::is_directory(folder, failure)) continue;
        // The executable may sit in the project's own folder: list it once.
        if (std::any_of(seen.begin(), seen.end(),
                        [&](const fs::path& f) { return fs::equivalent(f, folder, failure); }))
            continue;
        seen.push_back(folder);
        std::vector<std::string> here;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure))
            if (entry.is_regular_file(failure) && entry.path().extension() == ".json")
                here.push_back(entry.path().string());
        // Directory order is unspecified. Sorting per folder keeps the folders' order.
        std::sort(here.begin(), here.end());
        found.insert(found.end(), here.begin(), here.end());
    }
    return found;
}
