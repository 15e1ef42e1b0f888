/*
 * Grows the strands on the GPU: one fullscreen draw writes a float texel for each point of the
 * strands in use. Run readies the target, narrows the viewport, then passes the program the flow
 * field, the life clock and the style values.
 */
#include "effect/passes/sim_pass.h"

#include <algorithm>

#include "effect/passes/flow_field.h"
#include "shaders/sim.glsl.h"

StageVariants SimPass::MakePrograms() {
    return StageVariants(silkrun::kSimFragmentGLSL, "silkrun_sim");
}

bool SimPass::Run(const PassFrame& f) {
    if (target_.Ensure(kStrandPoints, kMaxStrands, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE) ==
        fx::TargetState::kUnusable)
        return false;
    // At least one row keeps the viewport from being empty when the count is 0. Rows past the
    // count are not written this frame.
    const GLsizei rows = std::clamp(f.values.strandCount, 1, kMaxStrands);
    glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    glViewport(0, 0, kStrandPoints, rows);
    f.draw.BlendOff();
    fx::ShaderProgram& program = programs_->Select(0);
    program.Use();
    fx::BindSampler(f.draw, program, kInput, f.host.inputTexture);
    SetUniforms(program, f);
    f.draw.DrawFullscreen();
    return true;
}

void SimPass::SetUniforms(fx::ShaderProgram& s, const PassFrame& f) {
    const FrameValues& v = f.values;
    SetFlowFieldUniforms(s, f);
    s.SetVec2("uMaxUV", f.host.maxU, f.host.maxV);
    s.SetFloat("uLifeT", f.clocks.life);
    s.SetFloat("uLife", v.style.life);
    s.SetInt("uK", kStrandPoints);
    // 32 points leave 31 gaps, so a Length of 0.45 gives segments of about 0.0145.
    s.SetFloat("uSeg", f.Value(f.p.length) / static_cast<float>(kStrandPoints - 1));
    s.SetFloat("uTurn", v.style.turn);
    s.SetFloat("uWave", v.style.wave);
    s.SetInt("uFollow", f.Value(f.p.followSubject) > 0.5f && f.host.inputTexture != 0 ? 1 : 0);
    s.SetFloat("uClumpVar", v.clumpVar);
    s.SetFloat("uClumpSize", v.clumpSize);
}
