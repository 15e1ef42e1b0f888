#pragma once
// `fxhost info`: the plug-in's information and parameter table.
#include <ostream>

#include "host/core/plugin_library.h"

void PrintPluginInfo(const PluginLibrary& library, bool markdown, std::ostream& out);
