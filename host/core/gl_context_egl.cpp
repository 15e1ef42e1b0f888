/*
 * Opens a windowless OpenGL context through EGL. Create walks a list of candidate displays and
 * keeps the first that initialises, yields a 4.1 core context and lets it become current; a
 * candidate that fails at any step gives way to the next. No surface is ever made, so drawing
 * needs a framebuffer object.
 */
#include "host/core/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <vector>

namespace {

// Displays to try, best first: a real GPU, then Mesa's surfaceless platform,
// then whatever the default display is.
std::vector<EGLDisplay> CandidateDisplays() {
    std::vector<EGLDisplay> displays;
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // Asking without a display lists the client extensions. An EGL that cannot answer returns
    // null, and has() then says no to everything.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto has = [extensions](const char* name) {
        return extensions && std::strstr(extensions, name) != nullptr;
    };
    if (getPlatformDisplay && has("EGL_EXT_platform_device")) {
        auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(
            eglGetProcAddress("eglQueryDevicesEXT"));
        auto queryDeviceString = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(
            eglGetProcAddress("eglQueryDeviceStringEXT"));
        // At most eight devices are considered; count comes back as the number written.
        EGLDeviceEXT devices[8];
        EGLint count = 0;
        if (queryDevices && queryDeviceString && queryDevices(8, devices, &count)) {
            for (EGLint i = 0; i < count; ++i) {
                const char* ext = queryDeviceString(devices[i], EGL_EXTENSIONS);
                // Software devices are passed over, so that rendering on the CPU is left to the
                // later candidates.
                if (ext && std::strstr(ext, "EGL_MESA_device_software")) continue;
                displays.push_back(getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr));
            }
        }
    }
    if (getPlatformDisplay && has("EGL_MESA_platform_surfaceless"))
        displays.push_back(
            getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr));
    // Added without any check, so the list is never empty. It may be EGL_NO_DISPLAY, as may the
    // others, and Create skips those.
    displays.push_back(eglGetDisplay(EGL_DEFAULT_DISPLAY));
    return displays;
}

EGLContext CreateCoreContext(EGLDisplay display) {
    // EGL starts each thread on OpenGL ES; without this the context would be created for that API
    // instead of desktop OpenGL.
    if (!eglBindAPI(EGL_OPENGL_API)) return EGL_NO_CONTEXT;
    // The surface type is spelled out because EGL otherwise asks for window support, which a
    // headless display may not have.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // The call can succeed and still match nothing, so the count is checked too.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &configs) || configs < 1)
        return EGL_NO_CONTEXT;
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 1,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    return eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
}

}  // namespace

bool HostGLContext::Create(std::string* error) {
    Destroy();
    for (EGLDisplay display : CandidateDisplays()) {
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) continue;
        EGLContext context = CreateCoreContext(display);
        if (context == EGL_NO_CONTEXT) {
            eglTerminate(display);
            continue;
        }
        // Stored before the attempt because MakeCurrent reads both members; if it fails, Destroy
        // clears them for the next candidate.
        display_ = display;
        context_ = context;
        if (MakeCurrent()) return true;
        Destroy();
    }
    if (error) *error = "no EGL display offers an OpenGL 4.1 core context";
    return false;
}

bool HostGLContext::MakeCurrent() {
    return context_ && eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
}

void HostGLContext::ReleaseCurrent() {
    if (display_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void HostGLContext::Destroy() {
    if (context_) {
        // A context that is still current would only be marked for destruction, so it is let go
        // first.
        ReleaseCurrent();
        eglDestroyContext(display_, context_);
        context_ = nullptr;
    }
    // The display stays initialised for the life of the process: terminating it
    // would unload the driver, and leak reports would lose the driver's names.
    display_ = nullptr;
}
