/*
 * Combs the input picture along the flow texture that the flow pass drew earlier in the same
 * frame. Run checks that the comb is wanted and the flow exists, sizes the target, binds the three
 * inputs and draws. The size is kept in a member because SetUniforms scales the noise by it.
 */
#include "effect/passes/comb_pass.h"

#include <algorithm>

#include "effect/noise_texture.h"
#include "effect/passes/strand_pass.h"
#include "effect/stage_threshold.h"
#include "shaders/comb.glsl.h"

Size2 CombPass::Size(int width, int height, const QualityTier& tier) {
    Size2 raw{};
    const Size2 strand = StrandPass::Size(width, height, tier, &raw);
    if (tier.combAtStrandSize) return strand;
    // A raw side of 33 or less gives 16, which is also 33 / 2 in integers; above that the strand
    // side is halved, so 640 becomes 320.
    return Size2{raw.width > 33 ? strand.width / 2 : 16, raw.height > 33 ? strand.height / 2 : 16};
}

StageVariants CombPass::MakePrograms() {
    return StageVariants(silkrun::kCombFragmentGLSL, "silkrun_comb");
}

// FlowPass asks this too, so a change to the test also decides when the flow is drawn.
bool CombPass::Wanted(const PassFrame& f) {
    return f.values.combAmount > kStageOff && f.Value(f.p.mix) > kStageOff;
}

bool CombPass::Run(const PassFrame& f) {
    // Being wanted is not enough: the flow pass can fail on its own target, and then there is no
    // direction to comb along.
    if (!Wanted(f) || !f.Drew(Pass::kFlow)) return false;
    size_ = Size(f.Width(), f.Height(), *f.values.quality);
    if (target_.Ensure(size_.width, size_.height, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE) ==
        fx::TargetState::kUnusable)
        return false;
    f.draw.BindTarget(target_);
    fx::ShaderProgram& program = programs_->Select(0);
    program.Use();
    fx::BindSampler(f.draw, program, kInput, f.host.inputTexture);
    fx::BindSampler(f.draw, program, kFlow, f.Texture(Pass::kFlow));
    fx::BindSampler(f.draw, program, kNoise, f.noiseTexture);
    SetUniforms(program, f);
    f.draw.DrawFullscreen();
    glActiveTexture(GL_TEXTURE0 + kNoise.unit);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void CombPass::SetUniforms(fx::ShaderProgram& s, const PassFrame& f) {
    const FrameValues& v = f.values;
    const float combLength = f.Value(f.p.combLength);
    const float width = static_cast<float>(size_.width);
    const float height = static_cast<float>(size_.height);
    // One noise texel per three comb texels.
    const float n = width / 3.0f * (1.0f / static_cast<float>(kNoiseSize));
    const float m = std::max(v.style.wind, v.style.grav);
    s.SetVec2("uMaxUV", f.host.maxU, f.host.maxV);
    s.SetFloat("uAspect", v.aspect);
    s.SetFloat("uLen", 0.015f + combLength * 0.16f);
    // The height / width factor keeps the noise texels square: a 768 × 384 comb has n = 1 and a
    // scale of (1, 0.5).
    s.SetVec2("uNoiseScale", n, height * n / width);
    s.SetVec2("uNoiseOff", 0.0f, f.clocks.flow * 0.02f);
    s.SetFloat("uStreak", 1.0f);
    s.SetFloat("uShine", f.Value(f.p.shine));
    // At comb length 1 this is 0.095 with full gravity and half that, 0.0475, with none.
    s.SetFloat("uDisp", (v.style.grav * 0.5f + 0.5f) * (combLength * 0.08f + 0.015f));
    s.SetFloat("uBands", 22.321428f);
    // The same uniform pull the flow field leaves out of its stream function.
    s.SetVec2("uU", 1.6f * (v.style.grav * v.down[0] + v.style.wind * v.windDir[0]),
              1.6f * (v.style.grav * v.down[1] + v.style.wind * v.windDir[1]));
    // The stronger of wind and gravity counts, squared so that weak pulls add little: 0 gives
    // 0.05, 0.5 gives 0.2875 and 1 gives 1.
    s.SetFloat("uEdge", 0.95f * m * m + 0.05f);
    s.SetFloat("uTime", 3.0f * f.clocks.flow);
}
