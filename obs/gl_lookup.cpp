#include "obs/gl_lookup.h"

#include <dlfcn.h>

namespace {

using ProcLookup = void* (*)(const char*);

}  // namespace

void* LookupGL(const char* name) {
    // The vendor-neutral GL library dispatches to whichever context is current,
    // EGL or GLX; it is already loaded in OBS, so this opens no new library.
    static void* const library = dlopen("libOpenGL.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library)
        if (void* entry = dlsym(library, name)) return entry;
    if (auto egl = reinterpret_cast<ProcLookup>(dlsym(RTLD_DEFAULT, "eglGetProcAddress")))
        if (void* entry = egl(name)) return entry;
    if (auto glx = reinterpret_cast<ProcLookup>(dlsym(RTLD_DEFAULT, "glXGetProcAddressARB")))
        return glx(name);
    return nullptr;
}

void ShareWindowSystemLibraries() {
    static const char* const kLibraries[] = {"libEGL.so.1", "libGLX.so.0", "libGL.so.1",
                                             "libOpenGL.so.0"};
    for (const char* name : kLibraries) dlopen(name, RTLD_NOW | RTLD_GLOBAL | RTLD_NOLOAD);
}

const hostgl::Api* HostGL() {
    // Filled on the graphics thread, the first time a filter renders.
    static hostgl::Api api;
    static const bool complete = hostgl::Load(api, LookupGL);
    return complete ? &api : nullptr;
}
