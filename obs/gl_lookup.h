#pragma once
// GL entry points for the context OBS made current, whichever window-system
// library (EGL or GLX) made it.
#include "host/core/host_gl.h"

// Looks up name for the current context; null when unknown.
void* LookupGL(const char* name);

// The host's GL table, filled once; null when an entry point is missing.
const hostgl::Api* HostGL();
