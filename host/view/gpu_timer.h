#pragma once
// The GPU time of the effect's frame call, measured by the host with a pair of
// timestamp queries around it. Timestamps, not an elapsed-time query: a
// plug-in may time its own passes with elapsed-time queries, and those cannot
// nest inside one of the host's. Results are read a few frames late, when
// ready, so that measuring never makes the host wait for the GPU.
#include "host/view/view_gl.h"

class GpuTimer {
public:
    void Begin(const viewgl::Api& gl);
    void End(const viewgl::Api& gl);
    // Milliseconds of the latest frame whose result is in (-1 before any).
    double LatestMs() const { return latestMs_; }
    // Deletes the queries (with the context current).
    void Release(const viewgl::Api& gl);

private:
    static constexpr int kRing = 4;
    // Frame i's start and end stamps: queries_[2i] and queries_[2i + 1].
    viewgl::Uint queries_[2 * kRing] = {};
    bool pending_[kRing] = {};
    int next_ = 0;
    double latestMs_ = -1.0;
};
