/*
 * Spawns a program, waits for it to end without a time limit, and returns its exit code with both
 * output streams. Output passes through files rather than pipes, so a talkative child cannot block
 * on a full pipe.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

extern char** environ;

namespace testrun {

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

Outcome RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& capture,
                   const std::string& display) {
    // Each run truncates these files, so runs that overlap need capture directories of their own.
    const std::filesystem::path outPath = capture / "stdout.txt";
    const std::filesystem::path errPath = capture / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v)
        if (display.empty() || std::strncmp(*v, "DISPLAY=", 8) != 0) variables.push_back(*v);
    if (!display.empty()) variables.push_back("DISPLAY=" + display);
    // Pointers are taken only once variables is complete, since growing the vector could move the
    // strings they point into.
    std::vector<char*> envp;
    for (const std::string& v : variables) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp returns the error number itself, so the message below uses started and not
    // errno.
    const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);

    Outcome run;
    if (started != 0) {
        run.err = "cannot start " + argv[0] + ": " + std::strerror(started);
        return run;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal has no exit status and gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadBytes(outPath);
    run.err = ReadBytes(errPath);
    return run;
}

}  // namespace testrun
