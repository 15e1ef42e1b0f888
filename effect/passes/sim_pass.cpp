#include "effect/passes/sim_pass.h"

#include <algorithm>

#include "effect/glsl_pieces.h"
#include "effect/passes/flow_field.h"
#include "shaders/sim.glsl.h"

bool SimPass::BuildProgram(fx::ShaderProgram& program) {
    return program.Build(silkrun::kSimFragmentGLSL, "silkrun_sim", nullptr, SilkrunPieces());
}

void SimPass::Release() { target_.Release(); }

bool SimPass::Ensure() {
    target_.Ensure(kStrandPoints, kMaxStrands, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE);
    return target_.fbo != 0;
}

void SimPass::Draw(const PassFrame& f) {
    const GLsizei rows = std::clamp(f.values.strandCount, 1, kMaxStrands);
    f.profiler.Begin(Pass::kSim);
    glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    glViewport(0, 0, kStrandPoints, rows);
    f.draw.BlendOff();
    program_->Use();
    fx::BindSampler(f.draw, *program_, kInput, f.host.inputTexture);
    SetUniforms(f);
    f.draw.DrawFullscreen();
    f.profiler.End(Pass::kSim);
}

void SimPass::SetUniforms(const PassFrame& f) {
    const FrameValues& v = f.values;
    fx::ShaderProgram& s = *program_;
    SetFlowFieldUniforms(s, f);
    s.SetVec2("uMaxUV", f.host.maxU, f.host.maxV);
    s.SetFloat("uLifeT", f.clocks.life);
    s.SetFloat("uLife", v.style.life);
    s.SetInt("uK", kStrandPoints);
    s.SetFloat("uSeg", f.Value(f.p.length) / static_cast<float>(kStrandPoints - 1));
    s.SetFloat("uTurn", v.style.turn);
    s.SetFloat("uWave", v.style.wave);
    s.SetInt("uFollow", f.Value(f.p.followSubject) > 0.5f && f.host.inputTexture != 0 ? 1 : 0);
    s.SetFloat("uClumpVar", v.clumpVar);
    s.SetFloat("uClumpSize", v.clumpSize);
}
