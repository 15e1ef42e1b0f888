#pragma once
// The comb: drags the picture along the flow into wet strips (ribbons that
// slide by their own amount, fine streaks, dark gaps and wet rims), into the
// comb texture, premultiplied RGBA8.
#include "effect/passes/effect_pass.h"
#include "effect/quality_tiers.h"
#include "gl/sampler.h"

class CombPass : public EffectPass {
public:
    static constexpr fx::Sampler kInput{0, "uIn"};
    static constexpr fx::Sampler kFlow{1, "uFlow"};
    static constexpr fx::Sampler kNoise{2, "uNoise"};

    // The comb texture: the strand size, or half of it where the tier says so.
    static Size2 Size(int width, int height, const QualityTier& tier);

    // The pass's program, unbuilt.
    static StageVariants MakePrograms();
    // The picture is being combed: "Comb Picture" and "Mix" both above off.
    static bool Wanted(const PassFrame& f);
    // Combs the picture along this frame's flow, when wanted and the flow drew.
    bool Run(const PassFrame& f) override;

private:
    void SetUniforms(fx::ShaderProgram& s, const PassFrame& f);

    Size2 size_{};
};
