#pragma once
// The composite: refraction, comb strips, drips, wet grade, caustics, wrap
// glints, the strands with their rainbow fringe and glow, mixed with the
// untouched input by "Mix", into the host's framebuffer.
#include <iterator>

#include "effect/passes/effect_pass.h"
#include "gl/sampler.h"

// Optional stages of the composite program: bit i of a stage set is kCompositeSwitches[i].
enum CompositeStage : unsigned {
    kCompositeEffect = 1u,  // everything but the untouched input
    kCompositeDrips = 2u,
    kCompositeStrands = 4u,
    kCompositeGlow = 8u,
};
inline constexpr const char* kCompositeSwitches[] = {"WITH_EFFECT", "WITH_DRIPS", "WITH_STRANDS",
                                                     "WITH_GLOW"};
inline constexpr int kCompositeStageCount = static_cast<int>(std::size(kCompositeSwitches));

// The stages a frame needs, from the values the program receives as uMix,
// uDrip and uGlow, and whether strands were drawn.
unsigned CompositeStages(float mix, float drips, bool strandsDrawn, float glow);

class CompositePass : public EffectPass {
public:
    static constexpr fx::Sampler kInput{0, "uIn"};
    static constexpr fx::Sampler kStrands{1, "uStr"};
    static constexpr fx::Sampler kComb{2, "uComb"};
    static constexpr fx::Sampler kLight{3, "uLight"};

    // The pass's program with its leaner builds, unbuilt.
    static StageVariants MakePrograms();
    // Always drawn, into the host's framebuffer, with the leanest program that
    // gives the same picture; mixes in only what the earlier passes drew this
    // frame, never a texture left from an earlier one.
    bool Run(const PassFrame& f) override;

private:
    void SetUniforms(fx::ShaderProgram& s, const PassFrame& f);
};
