#pragma once
// GL entry points for the context OBS made current, whichever window-system
// library (EGL or GLX) made it.
#include "host/core/host_gl.h"

// Looks up name for the current context; null when unknown.
void* LookupGL(const char* name);

// Makes the window-system libraries OBS loaded (privately, with its GL back
// end) visible process-wide, as in a program that links them: an effect finds
// the current context and its entry points there. Loads nothing new.
void ShareWindowSystemLibraries();

// The host's GL table, filled once; null when an entry point is missing.
const hostgl::Api* HostGL();
