#include "host/view/gpu_timer.h"

void GpuTimer::Begin(const viewgl::Api& gl) {
    // Collect every finished frame first, oldest to newest.
    for (int k = 0; k < kRing; ++k) {
        const int i = (next_ + k) % kRing;
        if (!pending_[i]) continue;
        viewgl::Int ready = 0;
        gl.GetQueryObjectiv(queries_[2 * i + 1], viewgl::QUERY_RESULT_AVAILABLE, &ready);
        if (!ready) continue;
        viewgl::Uint64 start = 0, end = 0;
        gl.GetQueryObjectui64v(queries_[2 * i], viewgl::QUERY_RESULT, &start);
        gl.GetQueryObjectui64v(queries_[2 * i + 1], viewgl::QUERY_RESULT, &end);
        latestMs_ = end >= start ? static_cast<double>(end - start) / 1e6 : latestMs_;
        pending_[i] = false;
    }
    if (!queries_[0]) gl.GenQueries(2 * kRing, queries_);
    // A frame still in flight is overwritten only when all are: it is lost, not waited for.
    gl.QueryCounter(queries_[2 * next_], viewgl::TIMESTAMP);
}

void GpuTimer::End(const viewgl::Api& gl) {
    gl.QueryCounter(queries_[2 * next_ + 1], viewgl::TIMESTAMP);
    pending_[next_] = true;
    next_ = (next_ + 1) % kRing;
}

void GpuTimer::Release(const viewgl::Api& gl) {
    if (queries_[0]) gl.DeleteQueries(2 * kRing, queries_);
    for (viewgl::Uint& q : queries_) q = 0;
    for (bool& p : pending_) p = false;
}
