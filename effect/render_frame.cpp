// One host frame: derive the frame's values, then each pass in order.
#include "effect/frame_values.h"
#include "effect/silkrun.h"

void Silkrun::RenderFrame(const fx::FrameContext& host) {
    const FrameValues values = DeriveFrameValues(host, ParamValues(), p_, clocks_);
    const PassFrame f{host, values, ParamValues(), p_, clocks_, drawContext_, profiler_};

    // A target that could not be built would leave its pass drawing into the
    // host's default framebuffer: such a pass is skipped instead.
    const bool simulated = sim_.Ensure();
    if (simulated) sim_.Draw(f);

    const bool strandTarget = strand_.Ensure(f);
    const bool strandsDrawn = simulated && strandTarget && StrandPass::Visible(f);
    if (strandsDrawn) strand_.Draw(f, sim_.target().color.id);

    if (CombPass::Wanted(f)) {
        const bool flowReady = flow_.Ensure(f);
        const bool combReady = comb_.Ensure(f);
        if (flowReady && combReady) {
            flow_.Draw(f);
            comb_.Draw(f, flow_.target().color.id, noise_.id);
        }
    }

    clocks_.AdvanceCaustic(host.dt, Value(p_.causticSpeed));
    if (light_.Ensure(f)) light_.Draw(f);

    composite_.Draw(f, {strand_.target(), strandsDrawn, comb_.target(), light_.target()});
}
