// Linux back end of the platform unit: the dynamic linker, /proc and the
// sound systems ffmpeg reads on Linux.
#include "host/platform/platform.h"

#include <dlfcn.h>

#include <system_error>

#include "gl/gl_loader.h"

namespace platform {
namespace {

// Leak reports need the code that allocated to stay mapped after an unload.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kKeepMapped = RTLD_NODELETE;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kKeepMapped = RTLD_NODELETE;
#else
constexpr int kKeepMapped = 0;
#endif
#else
constexpr int kKeepMapped = 0;
#endif

}  // namespace

void* GLProcAddress(const char* name) { return fx::GetGLProcAddress(name); }

void ShareWindowSystemLibraries() {
    static const char* const kLibraries[] = {"libEGL.so.1", "libGLX.so.0", "libGL.so.1",
                                             "libOpenGL.so.0"};
    for (const char* name : kLibraries) dlopen(name, RTLD_NOW | RTLD_GLOBAL | RTLD_NOLOAD);
}

std::filesystem::path ExecutablePath() {
    std::error_code failure;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure) return {};
    return self;
}

std::filesystem::path ModulePath(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname) return {};
    return info.dli_fname;
}

const char* PluginFileName() { return SILKRUN_PLUGIN_FILE_NAME; }

const char* BuildTreePluginPath() {
#if defined(SILKRUN_BUILD_PLUGIN_PATH)
    return SILKRUN_BUILD_PLUGIN_PATH;
#else
    return nullptr;
#endif
}

const char* LibraryFilePattern() { return "*.so"; }

const char* GlfwLibraryName() { return "libglfw.so.3"; }

void* OpenLibrary(const std::string& path, std::string* error) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | kKeepMapped);
    if (!library && error) {
        const char* reason = dlerror();
        *error = reason ? reason : "cannot load " + path;
    }
    return library;
}

void* LibrarySymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseLibrary(void* library) { dlclose(library); }

std::vector<CaptureInput> CaptureInputs() {
    // PulseAudio (or PipeWire's PulseAudio server) shares the device with
    // other programs; ALSA's default is the fallback where it is missing.
    return {{"pulse", "default", "PulseAudio"}, {"alsa", "default", "ALSA"}};
}

}  // namespace platform
