#pragma once
// A host with no window: the plug-in library, an offscreen GL context and the
// GL calls a host makes, opened together. `fxhost render`, `validate` and
// `bench` each start from one.
#include <string>
#include <vector>

#include "host/core/gl_context.h"
#include "host/core/host_gl.h"
#include "host/core/plugin_library.h"

struct HeadlessHost {
    // Loads the library, reads its parameters and makes the context current;
    // false with a reason on the first step that fails.
    bool Open(const std::string& libraryPath, std::string* error);

    PluginLibrary library;
    std::vector<HostParam> params;
    HostGLContext context;
    hostgl::Api gl;
};
