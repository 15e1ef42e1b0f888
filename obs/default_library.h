#pragma once
// Where the filter finds Silkrun when the user names no library: beside this
// module (where the install puts it), else, in a developer's build tree, the
// build that made the module.
#include <string>

std::string DefaultLibraryPath();
