/*
 * Draws the light texture that the composite reads. Run fits the target to the quality tier's
 * pixel budget, selects a program by the stages the frame needs and draws. No parameter makes it
 * skip, so a false result means the target was unusable.
 */
#include "effect/passes/light_pass.h"

#include <algorithm>
#include <cmath>

#include "effect/stage_threshold.h"
#include "shaders/light.glsl.h"

// A strength of exactly kStageOff counts as off. Caustics 0.5 with wrap 0 and mix 1 gives
// kLightCaustics alone; mix 0 gives 0 whatever the strengths are.
unsigned LightStages(float caustics, float wrap, float mix) {
    unsigned stages = 0;
    if (ShowsInputOnly(mix)) return stages;
    if (caustics > kStageOff) stages |= kLightCaustics;
    if (wrap > kStageOff) stages |= kLightWrap;
    return stages;
}

StageVariants LightPass::MakePrograms() {
    static_assert(kLightStageCount <= StageVariants::kMaxStages);
    return StageVariants(silkrun::kLightFragmentGLSL, "silkrun_light", kLightSwitches,
                         kLightStageCount);
}

Size2 LightPass::Size(int width, int height, const QualityTier& tier) {
    const double w = static_cast<double>(width);
    const double h = static_cast<double>(height);
    const double pixels = w * h;
    double m = 1.0;
    // An empty picture would divide by zero below; it keeps m = 1 and ends up as 16 × 16 through
    // the minimum.
    if (pixels > 1.0) {
        // Both sides are scaled by m, so the area shrinks by m squared, hence the root: 1920 ×
        // 1080 with a budget of 518400 gives m = 0.5 and a 960 × 540 texture.
        m = std::sqrt(tier.lightPixels / pixels);
        if (m >= 1.0) m = 1.0;
    }
    return Size2{std::max(16, static_cast<int>(std::round(w * m))),
                 std::max(16, static_cast<int>(std::round(h * m)))};
}

bool LightPass::Run(const PassFrame& f) {
    const Size2 size = Size(f.Width(), f.Height(), *f.values.quality);
    if (target_.Ensure(size.width, size.height, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE) ==
        fx::TargetState::kUnusable)
        return false;
    f.draw.BindTarget(target_);
    fx::ShaderProgram& program = programs_->Select(
        LightStages(f.Value(f.p.caustics), f.Value(f.p.wrapShine), f.Value(f.p.mix)));
    program.Use();
    SetUniforms(program, f);
    f.draw.DrawFullscreen();
    return true;
}

void LightPass::SetUniforms(fx::ShaderProgram& s, const PassFrame& f) {
    s.SetFloat("uAspect", f.values.aspect);
    s.SetFloat("uTime", f.clocks.caustic);
    s.SetFloat("uCaus", f.Value(f.p.caustics));
    s.SetFloat("uCausScale", f.Value(f.p.causticScale));
    s.SetFloat("uWrap", f.Value(f.p.wrapShine));
}
