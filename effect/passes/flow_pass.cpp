#include "effect/passes/flow_pass.h"

#include <algorithm>
#include <cmath>

#include "effect/glsl_pieces.h"
#include "effect/passes/flow_field.h"
#include "shaders/flow.glsl.h"

int FlowPass::Height(float aspect) {
    const float width = static_cast<float>(kFlowWidth);
    const int h = static_cast<int>(std::round(aspect > 0.25f ? width / aspect : 1024.0f));
    return std::clamp(h, 16, 512);
}

bool FlowPass::BuildProgram(fx::ShaderProgram& program) {
    return program.Build(silkrun::kFlowFragmentGLSL, "silkrun_flow", nullptr, SilkrunPieces());
}

void FlowPass::Release() { target_.Release(); }

bool FlowPass::Ensure(const PassFrame& f) {
    target_.Ensure(kFlowWidth, Height(f.values.aspect), GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE);
    return target_.fbo != 0;
}

void FlowPass::Draw(const PassFrame& f) {
    f.profiler.Begin(Pass::kFlow);
    f.draw.BindTarget(target_);
    program_->Use();
    program_->SetVec2("uSize", static_cast<float>(kFlowWidth),
                     static_cast<float>(Height(f.values.aspect)));
    SetFlowFieldUniforms(*program_, f);
    f.draw.DrawFullscreen();
    f.profiler.End(Pass::kFlow);
}
