#include "effect/passes/light_pass.h"

#include <algorithm>
#include <cmath>

#include "effect/stage_threshold.h"
#include "shaders/light.glsl.h"

namespace {

double PixelBudget(int quality) {
    if (quality == 1) return 921600.0;          // 1280 x 720
    return quality <= 2 ? 2073600.0 : 3686400.0;  // 1920 x 1080, 2560 x 1440
}

}  // namespace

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

Size2 LightPass::Size(int width, int height, int quality) {
    const double w = static_cast<double>(width);
    const double h = static_cast<double>(height);
    const double pixels = w * h;
    double m = 1.0;
    if (pixels > 1.0) {
        m = std::sqrt(PixelBudget(quality) / pixels);
        if (m >= 1.0) m = 1.0;
    }
    return Size2{std::max(16, static_cast<int>(std::round(w * m))),
                 std::max(16, static_cast<int>(std::round(h * m)))};
}

void LightPass::Release() { target_.Release(); }

bool LightPass::Ensure(const PassFrame& f) {
    const Size2 size = Size(f.Width(), f.Height(), f.values.quality);
    target_.Ensure(size.width, size.height, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE);
    return target_.fbo != 0;
}

void LightPass::Draw(const PassFrame& f) {
    f.profiler.Begin(Pass::kLight);
    f.draw.BindTarget(target_);
    programs_
        ->Select(LightStages(f.Value(f.p.caustics), f.Value(f.p.wrapShine), f.Value(f.p.mix)))
        .Use();
    SetUniforms(f);
    f.draw.DrawFullscreen();
    f.profiler.End(Pass::kLight);
}

void LightPass::SetUniforms(const PassFrame& f) {
    fx::ShaderProgram& s = programs_->current();
    s.SetFloat("uAspect", f.values.aspect);
    s.SetFloat("uTime", f.clocks.caustic);
    s.SetFloat("uCaus", f.Value(f.p.caustics));
    s.SetFloat("uCausScale", f.Value(f.p.causticScale));
    s.SetFloat("uWrap", f.Value(f.p.wrapShine));
}
