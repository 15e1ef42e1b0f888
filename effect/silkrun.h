#pragma once
// The Silkrun effect: wet glossy hair strands flowing over the performer.
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/effect_clocks.h"
#include "effect/effect_programs.h"
#include "effect/param_index.h"
#include "effect/pass_profiler.h"
#include "effect/pass_table.h"
#include "effect/passes/effect_pass.h"
#include "framework/fx_plugin.h"
#include "gl/input_copy.h"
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
    // Live: whether frames show the effect yet (until then they show the input).
    bool showing() const { return showing_; }
    // Live: whether every program that any setting of the stage controls
    // selects has drawn once in its binding state, so no change waits for the driver.
    bool settled() const { return settled_; }
    // Whether any program cost the driver work (a build step, or a first draw
    // in a binding state) since the last call; for tests and tools.
    bool TakeProgramWork() { return programs_ && programs_->TakeWork(); }

private:
    float Value(int index) const { return ParamValues()[index]; }
    // Live start-up and warm-up (warm_up.cpp): false while the frame must
    // show the input instead of the effect.
    bool Prepare(const fx::FrameContext& host);
    // Runs the passes with these settings, drawing one pixel each, and stops
    // after the first pass whose program cost the driver work; true when some
    // work was done or a build is still in the driver's hands.
    bool TrialRun(const fx::FrameContext& host, const float* params, bool ahead);
    // The settings of trial number k: the current ones with some of the
    // stage controls flipped on or off.
    const float* TrialSettings(int k);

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

    // Live (no fixed frame step): frames pass the input through until the
    // programs they need have drawn once; then the following frames warm, a
    // step per frame, what any setting of the stage controls would select.
    bool live_ = false;
    bool showing_ = false;
    bool settled_ = false;
    fx::InputCopy passThrough_;
    std::vector<float> trial_;      // one trial's settings; sized once
    // The output size and quality the trials were made for.
    std::uint32_t warmedWidth_ = 0, warmedHeight_ = 0;
    float warmedQuality_ = -1.0f;
    int nextTrial_ = 0;
    int quietTrials_ = 0;
};
