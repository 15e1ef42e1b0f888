#pragma once
// Where the running program lives, so that what ships beside it (the plug-in,
// the presets folder) is found wherever the user unpacked it.
#include <filesystem>

// The folder holding the running executable; empty when the system cannot say.
std::filesystem::path ExecutableFolder();
