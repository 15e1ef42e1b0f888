/*
 * Finds the effect library's path from the place this module was loaded from.
 */
#include "obs/default_library.h"

#include <dlfcn.h>
#include <unistd.h>

std::string ModuleFolder() {
    Dl_info info{};
    // The address of a function in this module makes dladdr name this module's file, not the
    // program that loaded it.
    if (!dladdr(reinterpret_cast<const void*>(&DefaultLibraryPath), &info) || !info.dli_fname)
        return "";
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string DefaultLibraryPath() {
    const std::string beside = ModuleFolder() + "/" SILKRUN_PLUGIN_FILE_NAME;
#if defined(SILKRUN_BUILD_PLUGIN_PATH)
    if (access(beside.c_str(), R_OK) != 0) return SILKRUN_BUILD_PLUGIN_PATH;
#endif
    return beside;
}
