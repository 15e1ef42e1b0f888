#pragma once
// The strand ribbons: each simulated strand drawn as a thin, twisting, shaded
// ribbon (one instanced triangle strip per strand) into the strand texture,
// premultiplied RGBA8 with a mip chain that the composite's glow reads.
#include "effect/passes/effect_pass.h"
#include "effect/quality_tiers.h"
#include "gl/sampler.h"

class StrandPass : public EffectPass {
public:
    static constexpr fx::Sampler kInput{0, "uIn"};
    static constexpr fx::Sampler kSim{1, "uSim"};
    // A spare unit for building the mip chain once the ribbons are drawn.
    static constexpr int kMipmapUnit = 2;

    // The strand texture: the output scaled to the tier's long-side limit,
    // at least 16. unclamped receives the rounded size before the 16-texel floor.
    static Size2 Size(int width, int height, const QualityTier& tier, Size2* unclamped = nullptr);

    // The pass's program, unbuilt.
    static StageVariants MakePrograms();
    // Strands show: some exist, they are not transparent and "Mix" shows the effect.
    static bool Visible(const PassFrame& f);
    // While strands show and the sim drew: clears the texture, draws the
    // ribbons from the sim texture, builds the mip chain.
    bool Run(const PassFrame& f) override;

private:
    void SetUniforms(fx::ShaderProgram& s, const PassFrame& f);

    Size2 size_{};
};
