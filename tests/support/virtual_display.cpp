/*
 * Runs an Xvfb server for tests that need an X display. Start calls Launch, which spawns the
 * server and reads its display number from a pipe, then checks with Answers that the socket
 * accepts a connection. pid_ and name_ describe the running server, and Stop resets both.
 */
#include "support/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

// True once a client can connect to the display's local socket.
bool Answers(const std::string& number) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + number;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    for (int attempt = 0; attempt < 50; ++attempt) {
        // A socket whose connect failed is not reused; each try opens a new one. Fifty tries 20 ms
        // apart wait about a second.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return false;
        const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (connected) return true;
        usleep(20000);
    }
    return false;
}

}  // namespace

bool VirtualDisplay::Start(int width, int height, std::string* error) {
    // Once in many runs a view could not open the display Xvfb had just
    // reported; a server that does not answer is started again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!Launch(width, height, error)) return false;
        if (Answers(name_.substr(1))) return true;
        // The message is built before Stop, which clears name_.
        if (error) *error = "Xvfb reported display " + name_ + " but does not answer on its socket";
        Stop();
    }
    return false;
}

bool VirtualDisplay::Launch(int width, int height, std::string* error) {
    // Ends a server left from an earlier call, whose pid would otherwise be overwritten and lost.
    Stop();
    int fds[2];
    if (pipe(fds) != 0) {
        if (error) *error = "pipe failed";
        return false;
    }
    const std::vector<std::string> argv = {
        "Xvfb",      "-displayfd", std::to_string(fds[1]),
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp"};
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gives up only the read end. It must inherit the write end, whose number it is
    // given after -displayfd.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int started = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go, or the read below would not see end of file if
    // Xvfb died early.
    close(fds[1]);
    if (started != 0) {
        close(fds[0]);
        pid_ = -1;
        if (error) *error = std::string("cannot start Xvfb: ") + std::strerror(started);
        return false;
    }
    // Xvfb writes the display number it chose once it accepts connections.
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    // The 20 s limit applies to each byte awaited. The number ends at a newline, so "9", "9",
    // newline gives :99.
    while (poll(&wait, 1, 20000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        if (error) *error = "Xvfb did not report a display";
        Stop();
        return false;
    }
    name_ = ":" + number;
    return true;
}

void VirtualDisplay::Stop() {
    // The test matters: kill with a pid of -1 would signal every process this user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Waiting collects the ended child so it does not stay behind as a zombie; an interrupted
        // wait is tried again.
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
    name_.clear();
}
