/*
 * Runs another program with one pipe between it and the host, using posix_spawnp. Start makes the
 * pipe, wires one end to the child's standard input or output and wraps the other in a FILE. The
 * caller then uses that stream, and Finish closes it and collects the exit status. The destructor
 * calls Finish too, so destroying a running Subprocess blocks until the child ends.
 */
#include "host/media/subprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

Subprocess::~Subprocess() { Finish(); }

// argv needs at least one element, because argv[0] names the program and appears in the error
// text.
bool Subprocess::Start(const std::vector<std::string>& argv, Direction direction, bool keepStderr,
                       std::string* error) {
    int fds[2];
    if (pipe(fds) != 0) {
        if (error) *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    // pipe() gives the read end in fds[0] and the write end in fds[1], so the child gets fds[0]
    // when the host writes.
    const bool writing = direction == Direction::kWriteToChild;
    const int childEnd = writing ? fds[0] : fds[1];
    const int ourEnd = writing ? fds[1] : fds[0];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childEnd, writing ? STDIN_FILENO : STDOUT_FILENO);
    // A child that kept the write end of its own input pipe would never see end of file there.
    posix_spawn_file_actions_addclose(&actions, ourEnd);
    posix_spawn_file_actions_addclose(&actions, childEnd);
    if (!keepStderr)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // The pointers borrow from argv and end with the null that the spawn call requires.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The host must drop its copy of the child's end, or reading the child's output would never
    // reach end of file.
    close(childEnd);
    if (rc != 0) {
        close(ourEnd);
        // posix_spawnp returns the error number itself, so rc is used here and not errno.
        if (error) *error = "cannot run " + argv[0] + ": " + std::strerror(rc);
        return false;
    }
    pid_ = pid;
    stream_ = fdopen(ourEnd, writing ? "wb" : "rb");
    return stream_ != nullptr;
}

void Subprocess::Terminate() {
    // The guard matters: kill with pid -1 would signal every process the user may signal. The
    // child still has to be collected by Finish.
    if (pid_ > 0) kill(pid_, SIGTERM);
}

int Subprocess::Finish() {
    // Closing comes before waiting, so that a child reading its input sees end of file and can
    // exit; the other order could wait forever.
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (pid_ < 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    // Forgetting the pid makes a second Finish, such as the destructor's, return -1 without
    // waiting again.
    pid_ = -1;
    // A child ended by a signal, as after Terminate, has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ProgramExists(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string dirs = path;
    std::size_t start = 0;
    // With "/bin:/usr/bin" the first round tests "/bin" and moves start to 5; the second finds no
    // colon and tests the rest. Empty entries are skipped.
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}
