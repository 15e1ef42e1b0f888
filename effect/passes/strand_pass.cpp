/*
 * Draws the simulated strands as instanced triangle strips into a texture sized from the output
 * and the quality tier. Run depends on the sim pass having drawn earlier in the same frame,
 * because the ribbons are drawn from its texture. The mip chain comes last, since it has to be
 * built from the finished ribbons.
 */
#include "effect/passes/strand_pass.h"

#include <algorithm>
#include <cmath>

#include "effect/passes/sim_pass.h"
#include "effect/stage_threshold.h"
#include "shaders/strand.glsl.h"

namespace {

// Can be 0, unlike the sim pass's row count; Visible then keeps the pass from drawing.
int StrandInstances(const PassFrame& f) {
    return std::clamp(f.values.strandCount, 0, kMaxStrands);
}

}  // namespace

// One factor scales both sides and is capped at 1, so scaling only shrinks: 3840x2160 with a limit
// of 2560 becomes 2560x1440. A 4000x10 output with a limit of 1280 rounds to 1280x3 and is
// returned as 1280x16, while unclamped receives 1280x3.
Size2 StrandPass::Size(int width, int height, const QualityTier& tier, Size2* unclamped) {
    const float longSide = static_cast<float>(std::max(width, height));
    const float s = std::min(tier.strandLongSide / longSide, 1.0f);
    const int ai = static_cast<int>(std::round(static_cast<float>(width) * s));
    const int aj = static_cast<int>(std::round(static_cast<float>(height) * s));
    if (unclamped) *unclamped = Size2{ai, aj};
    return Size2{std::max(ai, 16), std::max(aj, 16)};
}

StageVariants StrandPass::MakePrograms() {
    return StageVariants(silkrun::kStrandFragmentGLSL, "silkrun_strand", nullptr, 0,
                         silkrun::kStrandVertexGLSL);
}

bool StrandPass::Visible(const PassFrame& f) {
    return f.Value(f.p.strandOpacity) > kStageOff && f.Value(f.p.mix) > kStageOff &&
           StrandInstances(f) > 0;
}

bool StrandPass::Run(const PassFrame& f) {
    if (!f.Drew(Pass::kSim) || !Visible(f)) return false;
    size_ = Size(f.Width(), f.Height(), *f.values.quality);
    if (target_.Ensure(size_.width, size_.height, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE) ==
        fx::TargetState::kUnusable)
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    glViewport(0, 0, target_.color.width, target_.color.height);
    const GLfloat transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glClearBufferfv(GL_COLOR, 0, transparent);
    f.draw.BlendPremultiplied();
    fx::ShaderProgram& program = programs_->Select(0);
    program.Use();
    fx::BindSampler(f.draw, program, kInput, f.host.inputTexture);
    fx::BindSampler(f.draw, program, kSim, f.Texture(Pass::kSim));
    SetUniforms(program, f);
    glBindVertexArray(f.draw.vao);
    // Two vertices per strand point make 64 vertices, a strip of 62 triangles, for each strand.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 2 * kStrandPoints, StrandInstances(f));
    f.draw.BlendOff();
    // Takes the sim texture off its unit, so it is not still bound there when the sim pass next
    // renders into it.
    glActiveTexture(GL_TEXTURE0 + kSim.unit);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The composite reads coarse levels of the strands for its glow.
    glActiveTexture(GL_TEXTURE0 + kMipmapUnit);
    glBindTexture(GL_TEXTURE_2D, target_.color.id);
    glGenerateMipmap(GL_TEXTURE_2D);
    // Ensure was asked for GL_LINEAR, which reads level 0 only; without this filter the coarse
    // levels would never be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    return true;
}

void StrandPass::SetUniforms(fx::ShaderProgram& s, const PassFrame& f) {
    const float strandHeight = static_cast<float>(size_.height);
    s.SetVec2("uMaxUV", f.host.maxU, f.host.maxV);
    s.SetInt("uK", kStrandPoints);
    s.SetFloat("uAspect", f.values.aspect);
    // The width follows the texture height, so ribbons keep their proportion at every tier. At
    // 1080 rows a Thickness of 0 gives 0.4, 0.65 about 3.5 and 1 gives 6.4.
    s.SetFloat("uWidthPx",
               strandHeight / 1080.0f * (std::pow(f.Value(f.p.thickness), 1.5f) * 6.0f + 0.4f));
    s.SetVec2("uRes", static_cast<float>(size_.width), strandHeight);
    s.SetFloat("uOpacity", f.Value(f.p.strandOpacity));
    s.SetInt("uPalette", static_cast<int>(f.Value(f.p.hairColor) + 0.5f));
    s.SetVec3("uCustom", f.Value(f.p.customColor), f.Value(f.p.customColor + 1),
              f.Value(f.p.customColor + 2));
    s.SetFloat("uDark", f.Value(f.p.darkStrands));
    s.SetFloat("uShine", f.Value(f.p.shine));
    s.SetFloat("uFollowCol", f.Value(f.p.colorDrag));
    s.SetFloat("uTime", 6.0f * f.clocks.flow);
    s.SetFloat("uClumpSize", f.values.clumpSize);
}
