#pragma once
// Running a program from a test as a user would from a shell, but with no
// shell in between, so paths need no quoting.
#include <filesystem>
#include <string>
#include <vector>

namespace testrun {

struct Outcome {
    int exitCode = -1;  // -1: did not start or did not exit normally
    std::string out;
    std::string err;
};

// A whole file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);

// Runs argv[0] (looked up on PATH) with standard input from /dev/null and
// standard output and error captured in files under `capture`. display, when
// given, replaces DISPLAY in the environment.
Outcome RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& capture,
                   const std::string& display = "");

}  // namespace testrun
