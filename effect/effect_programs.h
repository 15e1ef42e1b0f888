#pragma once
// The programs of every pass. They hold no per-instance state (every frame
// sets every uniform it reads), so one set serves every instance on a GL
// context; program_table.h shares them.
#include "effect/passes/composite_pass.h"
#include "effect/passes/light_pass.h"
#include "effect/stage_variants.h"
#include "gl/shader_program.h"

struct EffectPrograms {
    fx::ShaderProgram sim;
    fx::ShaderProgram strand;
    StageVariants composite = CompositePass::MakePrograms();
    fx::ShaderProgram flow;
    fx::ShaderProgram comb;
    StageVariants light = LightPass::MakePrograms();

    // Builds every pass's full program, waiting for each, and stops at the
    // first failure; leaner builds follow in the background where the
    // driver can make them without blocking.
    bool Build();
    // Deletes every program and every leaner build, finished or not.
    void Release();
};
