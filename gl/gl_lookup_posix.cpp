// POSIX back end of the entry-point lookup: the context lookup of whichever
// window-system library the host loaded (EGL or GLX), then the system GL
// library; and the current context, asked of the same libraries.
#include <dlfcn.h>

#include "gl/current_context.h"
#include "gl/gl_loader.h"

namespace fx {
namespace {

using ProcLookup = void* (*)(const char*);

void* ContextLookup(const char* name) {
    // Found at call time: the host may load its window-system library after us.
    if (auto egl = reinterpret_cast<ProcLookup>(dlsym(RTLD_DEFAULT, "eglGetProcAddress")))
        return egl(name);
    if (auto glx = reinterpret_cast<ProcLookup>(dlsym(RTLD_DEFAULT, "glXGetProcAddressARB")))
        return glx(name);
    return nullptr;
}

void* OpenSystemLibrary() {
    if (void* library = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL)) return library;
    return dlopen("libOpenGL.so.0", RTLD_NOW | RTLD_LOCAL);
}

void* SystemSymbol(void* library, const char* name) { return dlsym(library, name); }

const GLLookup kPosixLookup{ContextLookup, OpenSystemLibrary, SystemSymbol};

}  // namespace

const GLLookup& PlatformGLLookup() { return kPosixLookup; }

const void* CurrentContext() {
    using GetCurrent = void* (*)();
    // A process may have several window-system libraries loaded; only the one
    // whose context is current answers with a context.
    static const char* const kGetters[] = {"eglGetCurrentContext", "glXGetCurrentContext",
                                           "CGLGetCurrentContext"};
    for (const char* name : kGetters)
        if (auto get = reinterpret_cast<GetCurrent>(dlsym(RTLD_DEFAULT, name)))
            if (const void* context = get()) return context;
    return nullptr;
}

}  // namespace fx
