#pragma once
// Where the filter finds Silkrun when the user names no library: beside this
// module (where the install puts it), else, in a developer's build tree, the
// build that made the module.
#include <string>

std::string DefaultLibraryPath();

// The folder holding this module, where the install also puts the parameter
// descriptions; empty when the system cannot say.
std::string ModuleFolder();
