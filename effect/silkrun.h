#pragma once
// The Silkrun effect: wet glossy hair strands flowing over the performer.
#include <memory>

#include "effect/effect_clocks.h"
#include "effect/effect_programs.h"
#include "effect/param_index.h"
#include "effect/pass_profiler.h"
#include "effect/pass_table.h"
#include "effect/passes/effect_pass.h"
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

    // Read access for tests and tools.
    const ParamIndex& params() const { return p_; }
    const EffectClocks& clocks() const { return clocks_; }
    // The program of a pass: the build the last frame used (the full one
    // before any frame).
    const fx::ShaderProgram& program(Pass pass) const;
    // Every build of a pass's program; null without GL.
    const StageVariants* programs(Pass pass) const;
    // Off: the light and composite passes always use their full programs.
    void UseStageVariants(bool on);
    // Off: as on a driver without parallel builds, no leaner build is started.
    void UseParallelBuilds(bool on);
    // A pass's texture as the last frame left it (empty for the composite).
    const fx::RenderTarget& target(Pass pass) const { return passes_[PassIndex(pass)]->target(); }
    // Whether the pass drew in the last frame.
    bool drew(Pass pass) const { return outputs_.drawn[PassIndex(pass)]; }
    const fx::Texture& noiseTexture() const { return noise_; }

private:
    float Value(int index) const { return ParamValues()[index]; }

    ParamIndex p_{};

    // Shared with every instance on the same GL context; null without GL.
    EffectPrograms* programs_ = nullptr;

    // In render order, one per row of the pass table.
    std::unique_ptr<EffectPass> passes_[kPassCount];
    // What each pass left in the last frame.
    PassOutputs outputs_;

    // The comb's noise: made once at GL initialisation, never per frame.
    fx::Texture noise_;

    EffectClocks clocks_;
    PassProfiler profiler_;
};
