#pragma once
// A virtual X server of the test's own. Xvfb picks a free display number
// itself (-displayfd), so tests running side by side, and other suites with
// displays of their own, never race for one; it stops with the record.
#include <sys/types.h>

#include <string>

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() { Stop(); }

    // Starts Xvfb with one screen of width × height; false with a reason.
    bool Start(int width, int height, std::string* error);
    void Stop();
    // The DISPLAY value, e.g. ":3".
    const std::string& name() const { return name_; }

private:
    bool Launch(int width, int height, std::string* error);

    pid_t pid_ = -1;
    std::string name_;
};
