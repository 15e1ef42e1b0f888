// What the host's context does the same on every system: its GL functions
// come from the platform's lookup, the one the plug-in uses.
#include "host/core/gl_context.h"

#include "host/core/host_gl.h"
#include "host/platform/platform.h"

void* HostGLContext::GetProc(const char* name) { return platform::GLProcAddress(name); }

std::string HostGLContext::Renderer() const {
    using GetString = const unsigned char*(HOSTGL_APIENTRY*)(hostgl::Enum);
    auto getString = reinterpret_cast<GetString>(GetProc("glGetString"));
    const unsigned char* text = getString ? getString(hostgl::RENDERER) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}
