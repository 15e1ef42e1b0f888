#pragma once
// Another program run with an argument vector (never through a shell), with a
// pipe to its standard input or from its standard output.
#include <cstdio>
#include <string>
#include <vector>

class Subprocess {
public:
    enum class Direction { kWriteToChild, kReadFromChild };

    Subprocess() = default;
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;
    ~Subprocess();

    // Starts argv[0] (looked up on PATH); its standard error goes to /dev/null
    // unless keepStderr is set.
    bool Start(const std::vector<std::string>& argv, Direction direction, bool keepStderr,
               std::string* error);
    std::FILE* stream() const { return stream_; }
    // Asks the program to end (SIGTERM), for one that would otherwise run on.
    void Terminate();
    // Closes the pipe and waits; the program's exit status (-1 when it did not exit).
    int Finish();

private:
    std::FILE* stream_ = nullptr;
    int pid_ = -1;
};

// True when a program of that name is on PATH.
bool ProgramExists(const std::string& name);
