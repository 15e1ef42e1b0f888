#include "effect/effect_programs.h"

#include "effect/passes/comb_pass.h"
#include "effect/passes/flow_pass.h"
#include "effect/passes/sim_pass.h"
#include "effect/passes/strand_pass.h"
#include "gl/gl_extensions.h"

bool EffectPrograms::Build() {
    if (!SimPass::BuildProgram(sim) || !StrandPass::BuildProgram(strand) ||
        !composite.BuildFull() || !FlowPass::BuildProgram(flow) || !CombPass::BuildProgram(comb) ||
        !light.BuildFull())
        return false;
    const bool parallel = fx::HasExtension("GL_KHR_parallel_shader_compile") ||
                          fx::HasExtension("GL_ARB_parallel_shader_compile");
    composite.SetParallelBuilds(parallel);
    light.SetParallelBuilds(parallel);
    return true;
}

void EffectPrograms::Release() {
    sim.Release();
    strand.Release();
    composite.Release();
    flow.Release();
    comb.Release();
    light.Release();
}
