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
constexpr PassRow kPassTable[kPassCount] = {
    {Pass::kSim, "sim", "sim", {{"strand points", "positions"}}, &SimPass::MakePrograms,
     &Make<SimPass>},
    {Pass::kStrand, "strand", "strands", {{"strands", "premultiplied"}},
     &StrandPass::MakePrograms, &Make<StrandPass>},
    {Pass::kFlow, "flow", "flow", {{"flow", "direction"}}, &FlowPass::MakePrograms,
     &Make<FlowPass>},
    {Pass::kComb, "comb", "comb", {{"comb strips", "premultiplied"}}, &CombPass::MakePrograms,
     &Make<CombPass>},
    {Pass::kLight, "light", "light",
     {{"light gradient", "gradient"}, {"caustics", "heat-z"}, {"glints", "heat-w"}},
     &LightPass::MakePrograms, &Make<LightPass>},
    {Pass::kComposite, "composite", nullptr, {}, &CompositePass::MakePrograms,
     &Make<CompositePass>},
};

namespace {

// A missing row would be zero-filled, so it fails here as well as one out of place.
constexpr bool RowsInPassOrder() {
    for (int i = 0; i < kPassCount; ++i) {
        const PassRow& row = kPassTable[i];
        if (PassIndex(row.pass) != i || !row.name || !row.makePrograms || !row.make) return false;
        if (row.views[0].label && !row.target) return false;  // a view needs a texture
    }
    return true;
}
static_assert(RowsInPassOrder(),
              "row i of the pass table is pass i, every pass has its row, every view a target");

}  // namespace
