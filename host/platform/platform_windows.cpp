// Windows back end of the platform unit: the Win32 module functions.
#include "host/platform/platform.h"

#include <windows.h>

#include "gl/gl_loader.h"

namespace platform {
namespace {

// The file a loaded module (null: the executable) was loaded from, in wide
// characters: a user's folder name need not fit the ANSI code page.
std::filesystem::path ModuleFileName(HMODULE module) {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        if (length < name.size()) {
            name.resize(length);
            return name;
        }
        name.resize(name.size() * 2);
    }
}

}  // namespace

void* GLProcAddress(const char* name) { return fx::GetGLProcAddress(name); }

// A process's OpenGL is opengl32.dll, whose exports every module shares.
void ShareWindowSystemLibraries() {}

std::filesystem::path ExecutablePath() { return ModuleFileName(nullptr); }

std::filesystem::path ModulePath(const void* address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return {};
    return ModuleFileName(module);
}

const char* PluginFileName() { return SILKRUN_PLUGIN_FILE_NAME; }

// The Windows build is a release's: it names no build folder.
const char* BuildTreePluginPath() { return nullptr; }

const char* LibraryFilePattern() { return "*.dll"; }

const char* GlfwLibraryName() { return "glfw3.dll"; }

void* OpenLibrary(const std::string& path, std::string* error) {
    HMODULE library = LoadLibraryA(path.c_str());
    if (!library && error) *error = "cannot load " + path;
    return reinterpret_cast<void*>(library);
}

void* LibrarySymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

// ffmpeg's DirectShow input needs a device by name: Windows has no default
// for it to open.
std::vector<CaptureInput> CaptureInputs() { return {}; }

}  // namespace platform
