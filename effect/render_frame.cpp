// One host frame: advance the clocks, derive the frame's values, then run each
// pass of the pass table in order.
#include "effect/frame_values.h"
#include "effect/silkrun.h"

void Silkrun::RenderFrame(const fx::FrameContext& host) {
    clocks_.Advance(host.dt, host.newBeat, ParamValues(), p_);
    const FrameValues values = DeriveFrameValues(host, ParamValues(), p_, clocks_);

    for (bool& drawn : outputs_.drawn) drawn = false;
    const PassFrame f{host,   values,       ParamValues(), p_,
                      clocks_, drawContext_, noise_.id,     outputs_};
    for (const PassRow& row : kPassTable) {
        const int i = PassIndex(row.pass);
        profiler_.Begin(row.pass);
        outputs_.drawn[i] = passes_[i]->Run(f);
        profiler_.End(row.pass, outputs_.drawn[i]);
    }
}
