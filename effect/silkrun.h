#pragma once
// The Silkrun effect: wet glossy hair strands flowing over the performer.
#include "effect/effect_clocks.h"
#include "effect/frame_values.h"
#include "effect/pass_profiler.h"
#include "effect/pass_stages.h"
#include "effect/stage_variants.h"
#include "effect/styles.h"
#include "framework/fx_plugin.h"
#include "gl/render_target.h"
#include "gl/shader_program.h"

class Silkrun : public fx::FxPlugin {
public:
    Silkrun();
    ~Silkrun() override = default;

    bool CreateGLResources() override;
    void ReleaseGLResources() override;
    void RenderFrame(const fx::FrameContext& frame) override;

    // Host indices of the parameters, as registration returned them.
    struct ParamIndex {
        int style, morphSpeed, strands, length, thickness, flowSpeed, turbulence, clumping,
            direction, areaX, areaY, areaWidth, areaHeight, followSubject, combPicture,
            combLength, wrapShine, hairColor, customColor, darkStrands, colorDrag, shine,
            rainbowSplit, glow, strandOpacity, caustics, causticScale, causticSpeed,
            causticColor, refraction, drips, wetGrade, beatKick, quality, mix;
    };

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
    const fx::RenderTarget& simTarget() const { return simTarget_; }
    const fx::RenderTarget& strandTarget() const { return strandTarget_; }
    const fx::RenderTarget& flowTarget() const { return flowTarget_; }
    const fx::RenderTarget& combTarget() const { return combTarget_; }
    const fx::RenderTarget& lightTarget() const { return lightTarget_; }
    const fx::Texture& noiseTexture() const { return noise_; }

private:
    float Value(int index) const { return ParamValues()[index]; }

    // Style, clocks, kick, counts, directions and sizes for this frame.
    FrameValues BeginFrameValues(const fx::FrameContext& frame);

    // Each pass: its uniforms, set on its program after Use.
    // The flow field's controls, shared by the sim and flow passes.
    void SetFlowFieldUniforms(fx::ShaderProgram& program, const FrameValues& v);
    void SetSimUniforms(const fx::FrameContext& frame, const FrameValues& v);
    void SetStrandUniforms(const fx::FrameContext& frame, const FrameValues& v);
    void SetFlowUniforms(const FrameValues& v);
    void SetCombUniforms(const fx::FrameContext& frame, const FrameValues& v);
    void SetLightUniforms(const FrameValues& v);
    void SetCompositeUniforms(const fx::FrameContext& frame, const FrameValues& v);

    ParamIndex p_{};

    fx::ShaderProgram sim_;
    fx::ShaderProgram strand_;
    StageVariants composite_;
    fx::ShaderProgram flow_;
    fx::ShaderProgram comb_;
    StageVariants light_;

    fx::RenderTarget simTarget_;
    fx::RenderTarget strandTarget_;
    fx::RenderTarget flowTarget_;
    fx::RenderTarget combTarget_;
    fx::RenderTarget lightTarget_;

    fx::Texture noise_;

    EffectClocks clocks_;
    PassProfiler profiler_;
};
