#include "effect/passes/composite_pass.h"

#include "effect/stage_threshold.h"
#include "shaders/composite.glsl.h"

unsigned CompositeStages(float mix, float drips, bool strandsDrawn, float glow) {
    if (ShowsInputOnly(mix)) return 0;
    unsigned stages = kCompositeEffect;
    // A drip length is uDrip times factors no larger than 1, so only a strength
    // of 0 keeps every column dry for certain.
    if (drips > 0.0f) stages |= kCompositeDrips;
    if (strandsDrawn) {
        stages |= kCompositeStrands;
        if (glow > kStageOff) stages |= kCompositeGlow;
    }
    return stages;
}

StageVariants CompositePass::MakePrograms() {
    static_assert(kCompositeStageCount <= StageVariants::kMaxStages);
    return StageVariants(silkrun::kCompositeFragmentGLSL, "silkrun_comp", kCompositeSwitches,
                         kCompositeStageCount);
}

bool CompositePass::Run(const PassFrame& f) {
    f.draw.BindOutput(static_cast<GLint>(f.host.width), static_cast<GLint>(f.host.height));
    f.draw.BlendOff();
    const bool strandsDrawn = f.Drew(Pass::kStrand);
    fx::ShaderProgram& program = programs_->Select(
        CompositeStages(f.Value(f.p.mix), f.Value(f.p.drips), strandsDrawn, f.Value(f.p.glow)));
    program.Use();
    fx::BindSampler(f.draw, program, kInput, f.host.inputTexture);
    fx::BindSampler(f.draw, program, kStrands, f.Texture(Pass::kStrand));
    fx::BindSampler(f.draw, program, kLight, f.Texture(Pass::kLight));
    fx::BindSampler(f.draw, program, kComb, f.Texture(Pass::kComb));
    SetUniforms(program, f);
    f.draw.DrawFullscreen();
    glActiveTexture(GL_TEXTURE0 + kLight.unit);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void CompositePass::SetUniforms(fx::ShaderProgram& s, const PassFrame& f) {
    const float width = static_cast<float>(f.host.width);
    const float height = static_cast<float>(f.host.height);
    // Without a light texture there is nothing to light the picture with.
    const bool lit = f.Drew(Pass::kLight);
    const float combAmount = f.values.combAmount;
    s.SetVec2("uMaxUV", f.host.maxU, f.host.maxV);
    s.SetVec2("uPx", (1.0f / width) * (height / 1080.0f), (1.0f / height) * (height / 1080.0f));
    s.SetFloat("uCaus", lit ? f.Value(f.p.caustics) : 0.0f);
    s.SetVec3("uCausColor", f.Value(f.p.causticColor), f.Value(f.p.causticColor + 1),
              f.Value(f.p.causticColor + 2));
    s.SetFloat("uRefr", f.Value(f.p.refraction));
    s.SetFloat("uDrip", f.Value(f.p.drips));
    s.SetFloat("uDripT", f.clocks.drip);
    s.SetFloat("uGrade", f.Value(f.p.wetGrade));
    s.SetFloat("uChroma", f.Value(f.p.rainbowSplit));
    s.SetFloat("uGlow", f.Value(f.p.glow));
    s.SetFloat("uMix", f.Value(f.p.mix));
    s.SetInt("uStrOn", f.Drew(Pass::kStrand) ? 1 : 0);
    s.SetFloat("uWrap", lit ? f.Value(f.p.wrapShine) : 0.0f);
    // Only strips combed this frame are mixed in: a comb texture left from an
    // earlier frame shows a picture that has since moved.
    s.SetFloat("uCombMix", f.Drew(Pass::kComb) ? combAmount : 0.0f);
}
