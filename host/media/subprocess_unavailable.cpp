// Builds without a way to run other programs (the Windows host): video input
// and output, which go through the ffmpeg program, are unavailable there.
#include "host/media/subprocess.h"

Subprocess::~Subprocess() = default;

bool Subprocess::Start(const std::vector<std::string>& argv, Direction, bool, std::string* error) {
    if (error) *error = "running " + argv.front() + " is not supported by this build of fxhost";
    return false;
}

void Subprocess::Terminate() {}

int Subprocess::Finish() { return -1; }

bool ProgramExists(const std::string&) { return false; }
