#pragma once
// The Silkrun effect: wet glossy hair strands flowing over the performer.
#include "effect/effect_clocks.h"
#include "effect/effect_programs.h"
#include "effect/param_index.h"
#include "effect/pass_profiler.h"
#include "effect/passes/comb_pass.h"
#include "effect/passes/composite_pass.h"
#include "effect/passes/flow_pass.h"
#include "effect/passes/light_pass.h"
#include "effect/passes/sim_pass.h"
#include "effect/passes/strand_pass.h"
#include "framework/fx_plugin.h"
#include "gl/texture.h"

class Silkrun : public fx::FxPlugin {
public:
    using ParamIndex = ::ParamIndex;

    Silkrun();
    ~Silkrun() override = default;

    bool CreateGLResources() override;
    void ReleaseGLResources() override;
    void RenderFrame(const fx::FrameContext& frame) override;

    enum Program { kSimProgram, kStrandProgram, kCompositeProgram, kFlowProgram, kCombProgram,
                   kLightProgram };

    // Read access for tests and tools.
    const ParamIndex& params() const { return p_; }
    const EffectClocks& clocks() const { return clocks_; }
    // The program of a pass; for the light and composite passes, the build the
    // last frame used (the full one before any frame).
    const fx::ShaderProgram& program(int i) const;
    // Off: the light and composite passes always use their full programs.
    void UseStageVariants(bool on);
    // Off: as on a driver without parallel builds, no leaner build is started.
    void UseParallelBuilds(bool on);
    const fx::RenderTarget& simTarget() const { return sim_.target(); }
    const fx::RenderTarget& strandTarget() const { return strand_.target(); }
    const fx::RenderTarget& flowTarget() const { return flow_.target(); }
    const fx::RenderTarget& combTarget() const { return comb_.target(); }
    const fx::RenderTarget& lightTarget() const { return light_.target(); }
    const fx::Texture& noiseTexture() const { return noise_; }

private:
    float Value(int index) const { return ParamValues()[index]; }

    ParamIndex p_{};

    // Shared with every instance on the same GL context; null without GL.
    EffectPrograms* programs_ = nullptr;

    SimPass sim_;
    StrandPass strand_;
    FlowPass flow_;
    CombPass comb_;
    LightPass light_;
    CompositePass composite_;

    // The comb's noise: made once at GL initialisation, never per frame.
    fx::Texture noise_;

    EffectClocks clocks_;
    PassProfiler profiler_;
};
