/*
 * Asks the operating system for the running executable's path and returns its parent folder, or an
 * empty path on failure.
 */
#include "host/core/executable_path.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#include <string>
#include <system_error>

std::filesystem::path ExecutableFolder() {
#if defined(_WIN32)
    // Wide characters: a user's folder name need not fit the ANSI code page.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        // A length equal to the buffer's size means the path was cut short, so the buffer doubles,
        // from 260 to 520 and so on, until it fits.
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(name.size() * 2);
    }
    return std::filesystem::path(name).parent_path();
#else
    std::error_code failure;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure) return {};
    return self.parent_path();
#endif
}
