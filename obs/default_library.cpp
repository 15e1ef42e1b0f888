/*
 * Finds the effect library beside the module that holds this code, or at the build tree's path
 * when no regular file is there.
 */
#include "obs/default_library.h"

#include <filesystem>
#include <system_error>

#include "host/platform/platform.h"

std::string ModuleFolder() {
    return platform::ModulePath(reinterpret_cast<const void*>(&DefaultLibraryPath))
        .parent_path()
        .string();
}

std::string DefaultLibraryPath() {
    const std::filesystem::path beside =
        std::filesystem::path(ModuleFolder()) / platform::PluginFileName();
    // Passing an error code keeps the file test from throwing; a failed test counts as no file.
    std::error_code failure;
    if (const char* built = platform::BuildTreePluginPath())
        if (!std::filesystem::is_regular_file(beside, failure)) return built;
    return beside.string();
}
