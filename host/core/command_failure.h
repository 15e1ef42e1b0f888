#pragma once
// How every fxhost command gives up: one line on standard error, naming the
// tool, and exit status 1.
#include <iostream>
#include <string>

inline int CommandFailed(const std::string& message) {
    std::cerr << "fxhost: " << message << "\n";
    return 1;
}
