/*
 * Draws the flow into a small texture for the comb, which runs later in the frame. A false result,
 * from an unwanted comb or an unusable target, makes the comb skip its draw too.
 */
#include "effect/passes/flow_pass.h"

#include <algorithm>
#include <cmath>

#include "effect/passes/comb_pass.h"
#include "effect/passes/flow_field.h"
#include "shaders/flow.glsl.h"

int FlowPass::Height(float aspect) {
    const float width = static_cast<float>(kFlowWidth);
    // Aspect 2 gives 256 / 2 = 128 rows. At 0.25 or below, zero included, the division is skipped
    // and the clamp turns 1024 into 512.
    const int h = static_cast<int>(std::round(aspect > 0.25f ? width / aspect : 1024.0f));
    return std::clamp(h, 16, 512);
}

StageVariants FlowPass::MakePrograms() {
    return StageVariants(silkrun::kFlowFragmentGLSL, "silkrun_flow");
}

bool FlowPass::Run(const PassFrame& f) {
    if (!CombPass::Wanted(f)) return false;
    const int height = Height(f.values.aspect);
    if (target_.Ensure(kFlowWidth, height, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE) ==
        fx::TargetState::kUnusable)
        return false;
    f.draw.BindTarget(target_);
    fx::ShaderProgram& program = programs_->Select(0);
    program.Use();
    program.SetVec2("uSize", static_cast<float>(kFlowWidth), static_cast<float>(height));
    SetFlowFieldUniforms(program, f);
    f.draw.DrawFullscreen();
    return true;
}
