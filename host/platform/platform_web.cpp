// Web back end of the platform unit: in a page the effect is linked into the
// same WebAssembly module as its host, so "loading a library" finds plugMain
// in this module, and GL comes from the page's WebGL2 context.
#include "host/platform/platform.h"

#include "framework/ffgl_abi.h"
#include "gl/gl_loader.h"

extern "C" FFMixed plugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID);

namespace platform {
namespace {

// Any non-null handle: the one library there is.
int g_linkedLibrary = 0;

}  // namespace

void* GLProcAddress(const char* name) { return fx::GetGLProcAddress(name); }

void ShareWindowSystemLibraries() {}

std::filesystem::path ExecutablePath() { return {}; }

std::filesystem::path ModulePath(const void*) { return {}; }

const char* PluginFileName() { return "Qimlab_Silkrun.wasm"; }

const char* BuildTreePluginPath() { return nullptr; }

const char* LibraryFilePattern() { return "*.wasm"; }

const char* GlfwLibraryName() { return ""; }

void* OpenLibrary(const std::string&, std::string*) { return &g_linkedLibrary; }

void* LibrarySymbol(void* library, const char* name) {
    if (library != &g_linkedLibrary) return nullptr;
    return std::string(name) == "plugMain" ? reinterpret_cast<void*>(&plugMain) : nullptr;
}

void CloseLibrary(void*) {}

std::vector<CaptureInput> CaptureInputs() { return {}; }

}  // namespace platform
