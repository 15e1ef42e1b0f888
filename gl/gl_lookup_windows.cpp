// Windows back end of the entry-point lookup: wglGetProcAddress, then the
// exports of opengl32.dll; and the current context.
#include <windows.h>

#include "gl/current_context.h"
#include "gl/gl_loader.h"

namespace fx {
namespace {

void* ContextLookup(const char* name) {
    return reinterpret_cast<void*>(wglGetProcAddress(name));
}

void* OpenSystemLibrary() { return reinterpret_cast<void*>(LoadLibraryA("opengl32.dll")); }

void* SystemSymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

const GLLookup kWindowsLookup{ContextLookup, OpenSystemLibrary, SystemSymbol};

}  // namespace

const GLLookup& PlatformGLLookup() { return kWindowsLookup; }

const void* CurrentContext() { return wglGetCurrentContext(); }

}  // namespace fx
