#pragma once
// How every fxhost command ends: one line on standard error naming the tool,
// and one exit status from one table, so a script can tell a command to fix
// from a run that broke, whatever the command.
#include <iostream>
#include <string>

enum ExitStatus : int {
    kExitDone = 0,
    // OpenGL, the plug-in, ffmpeg or a write failed during the run; for
    // validate, the plug-in failed a check.
    kExitRunFailed = 1,
    // Found before anything ran: an unknown option, a bad value, or a file
    // named on the command line (input, preset, audio, script, library) that
    // cannot be read as one.
    kExitUsage = 2,
};

// The table above in words, for the foot of `fxhost --help`.
inline const char* ExitStatusHelp() {
    return "Exit status, the same for every command:\n"
           "  0  done (validate: every check passed)\n"
           "  1  the run failed: OpenGL, the plug-in, ffmpeg or a write failed\n"
           "     (validate: the plug-in failed a check)\n"
           "  2  a usage mistake, found before the run: an unknown option, a bad value,\n"
           "     or an input, preset, audio, script or library that cannot be read";
}

// A failure of the run itself.
inline int CommandFailed(const std::string& message) {
    std::cerr << "fxhost: " << message << "\n";
    return kExitRunFailed;
}

// A mistake in what was asked.
inline int UsageMistake(const std::string& message) {
    std::cerr << "fxhost: " << message << "\n";
    return kExitUsage;
}
