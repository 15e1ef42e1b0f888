#pragma once
// `fxhost info`: the plug-in's information and parameter table, as text for a
// reader or as JSON for scripts (the parameter guide reads it; the JSON also
// gives the stage grey fxhost lays pictures over).
#include <ostream>

#include "host/core/plugin_library.h"

void PrintPluginInfo(const PluginLibrary& library, bool json, std::ostream& out);
