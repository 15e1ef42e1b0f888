#pragma once
// A host with no window: the plug-in library, an offscreen GL context and the
// GL calls a host makes, opened together. `fxhost render`, `validate` and
// `bench` each start from one.
#include <string>
#include <vector>

#include "host/core/command_failure.h"
#include "host/core/gl_context.h"
#include "host/core/host_gl.h"
#include "host/core/plugin_library.h"

struct HeadlessHost {
    // Loads the library, reads its parameters and makes the context current;
    // false with a reason on the first step that fails.
    bool Open(const std::string& libraryPath, std::string* error);
    // The exit status after a failed Open: a library that is no FFGL effect
    // is the user's to fix; a machine without the context is the run's failure.
    int FailureStatus() const { return libraryLoaded ? kExitRunFailed : kExitUsage; }

    bool libraryLoaded = false;

    PluginLibrary library;
    std::vector<HostParam> params;
    HostGLContext context;
    hostgl::Api gl;
};
