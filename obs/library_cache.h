#pragma once
// Effect libraries shared by every filter that names the same path: a library
// is loaded and initialised once, and de-initialised only when the last filter
// using it lets go, since the protocol's initialise and de-initialise are
// library-wide, not per instance.
#include <memory>
#include <string>

#include "host/core/plugin_library.h"

// The loaded library at path, or null with the reason in error.
std::shared_ptr<PluginLibrary> AcquireLibrary(const std::string& path, std::string* error);
