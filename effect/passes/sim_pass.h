#pragma once
// The strand simulation: every frame each strand regrows from its root along
// the flow; the sim texture holds point k of strand s at texel (k, s):
// aspect-space position, strand hash and fade, in 32-bit floats.
#include "effect/passes/effect_pass.h"
#include "gl/sampler.h"

// The sim texture: one texel per strand point across, one row per strand
// (kMaxStrands rows, from frame_values.h).
constexpr int kStrandPoints = 32;

class SimPass : public EffectPass {
public:
    static constexpr fx::Sampler kInput{0, "uIn"};

    // The pass's program, unbuilt.
    static StageVariants MakePrograms();
    // Simulates the frame's strands (at least one row), every frame its
    // target, at its fixed size, is usable.
    bool Run(const PassFrame& f) override;

private:
    void SetUniforms(fx::ShaderProgram& s, const PassFrame& f);
};
