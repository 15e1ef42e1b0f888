#include "effect/pass_table.h"

#include "effect/passes/comb_pass.h"
#include "effect/passes/composite_pass.h"
#include "effect/passes/flow_pass.h"
#include "effect/passes/light_pass.h"
#include "effect/passes/sim_pass.h"
#include "effect/passes/strand_pass.h"

namespace {

template <class P>
std::unique_ptr<EffectPass> Make() {
    return std::make_unique<P>();
}

}  // namespace

// The strands read the sim; the comb reads the flow; the composite reads
// everything before it: the order is the data flow.
const PassRow kPassTable[kPassCount] = {
    {Pass::kSim, "sim", "sim", &SimPass::MakePrograms, &Make<SimPass>},
    {Pass::kStrand, "strand", "strands", &StrandPass::MakePrograms, &Make<StrandPass>},
    {Pass::kFlow, "flow", "flow", &FlowPass::MakePrograms, &Make<FlowPass>},
    {Pass::kComb, "comb", "comb", &CombPass::MakePrograms, &Make<CombPass>},
    {Pass::kLight, "light", "light", &LightPass::MakePrograms, &Make<LightPass>},
    {Pass::kComposite, "composite", nullptr, &CompositePass::MakePrograms, &Make<CompositePass>},
};
