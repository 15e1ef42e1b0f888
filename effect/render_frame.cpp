// One host frame: advance the clocks, derive the frame's values, then run each
// pass of the pass table in order.
#include "effect/frame_values.h"
#include "effect/silkrun.h"
#include "effect/warm_up.h"

void Silkrun::RenderFrame(const fx::FrameContext& host) {
    if (live_ && !Prepare(host)) {
        // Nothing of the effect has moved: the first full frame starts from
        // the same clocks as it would have without the wait.
        passThrough_.Draw(host, drawContext_.hostFramebuffer);
        return;
    }
    clocks_.Advance(host.dt, host.newBeat, ParamValues(), p_);
    const FrameValues values = DeriveFrameValues(host, ParamValues(), p_, clocks_);

    for (bool& drawn : outputs_.drawn) drawn = false;
    const PassFrame f{host,   values,       ParamValues(), p_,
                      clocks_, drawContext_, noise_.id,     outputs_};
    for (const PassRow& row : kPassTable) {
        const int i = PassIndex(row.pass);
        programs_->of(row.pass).SetInputs(DrawnMask(outputs_));
        profiler_.Begin(row.pass);
        outputs_.drawn[i] = passes_[i]->Run(f);
        profiler_.End(row.pass, outputs_.drawn[i]);
    }
}
