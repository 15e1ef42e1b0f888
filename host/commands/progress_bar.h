#pragma once
// A one-line progress bar on standard error: frames done, frames per second
// and time left.
#include <chrono>

// Whether a run shows the bar: on a terminal, or when asked (--progress),
// never with --quiet.
bool ProgressWanted(bool quiet, bool asked);

class ProgressBar {
public:
    ProgressBar(int total, bool enabled);
    void Update(int done);
    void Finish();

private:
    int total_;
    bool enabled_;
    std::chrono::steady_clock::time_point start_;
};
