#pragma once
// The light: the refraction gradient, the caustic network with its glitter and
// the plastic-wrap glints, into the light texture (RGBA16F: gradient in xy,
// caustics in z, glints in w) within the quality's pixel budget.
#include <iterator>

#include "effect/passes/effect_pass.h"
#include "effect/quality_tiers.h"

// Optional stages of the light program: bit i of a stage set is kLightSwitches[i].
enum LightStage : unsigned { kLightCaustics = 1u, kLightWrap = 2u };
inline constexpr const char* kLightSwitches[] = {"WITH_CAUSTICS", "WITH_WRAP"};
inline constexpr int kLightStageCount = static_cast<int>(std::size(kLightSwitches));

// The stages a frame needs, from the values the program receives as uCaus and
// uWrap, and "Mix". While the composite shows the input only, nothing reads the
// caustics or glints, and the light texture keeps just its gradient.
unsigned LightStages(float caustics, float wrap, float mix);

class LightPass : public EffectPass {
public:
    // The light texture: the output within the tier's pixel budget.
    static Size2 Size(int width, int height, const QualityTier& tier);

    // The pass's program with its leaner builds, unbuilt.
    static StageVariants MakePrograms();
    // Draws every frame its target is usable, with the leanest program that
    // gives the same texture.
    bool Run(const PassFrame& f) override;

private:
    void SetUniforms(fx::ShaderProgram& s, const PassFrame& f);
};
