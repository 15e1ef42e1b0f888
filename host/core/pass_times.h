#pragma once
// The GPU time of each pass of an effect's last frame, read through the
// export a profiling build of Silkrun adds. The effect names its passes, in
// render order; a plug-in without the export simply has none.
#include <vector>

#include "host/core/plugin_library.h"

struct PassTime {
    const char* name;  // the plug-in's own, valid while it is loaded
    double ms;         // -1: the pass did not draw
};

class PassTimes {
public:
    explicit PassTimes(const PluginLibrary& library);
    bool available() const { return read_ != nullptr; }
    // The last frame's times (waits for the GPU: ask once a frame at most).
    // No allocation once times has held every pass.
    void Read(std::vector<PassTime>& times) const;

private:
    using ReadFn = int (*)(double*, const char**, int);
    ReadFn read_ = nullptr;
    mutable std::vector<double> ms_;
    mutable std::vector<const char*> names_;
};
