#include "host/view/gpu_timer.h"

void GpuTimer::Begin(const viewgl::Api& gl) {
    // Collect every finished query first, oldest to newest.
    for (int k = 0; k < kRing; ++k) {
        const int i = (next_ + k) % kRing;
        if (!pending_[i]) continue;
        viewgl::Int ready = 0;
        gl.GetQueryObjectiv(queries_[i], viewgl::QUERY_RESULT_AVAILABLE, &ready);
        if (!ready) continue;
        viewgl::Uint64 ns = 0;
        gl.GetQueryObjectui64v(queries_[i], viewgl::QUERY_RESULT, &ns);
        latestMs_ = static_cast<double>(ns) / 1e6;
        pending_[i] = false;
    }
    if (!queries_[0]) gl.GenQueries(kRing, queries_);
    // A query still in flight is overwritten only when all are: its frame is lost, not waited for.
    gl.BeginQuery(viewgl::TIME_ELAPSED, queries_[next_]);
}

void GpuTimer::End(const viewgl::Api& gl) {
    gl.EndQuery(viewgl::TIME_ELAPSED);
    pending_[next_] = true;
    next_ = (next_ + 1) % kRing;
}

void GpuTimer::Release(const viewgl::Api& gl) {
    if (queries_[0]) gl.DeleteQueries(kRing, queries_);
    for (int i = 0; i < kRing; ++i) {
        queries_[i] = 0;
        pending_[i] = false;
    }
}
