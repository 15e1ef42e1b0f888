#pragma once
// The composite: refraction, comb strips, drips, wet grade, caustics, wrap
// glints, the strands with their rainbow fringe and glow, mixed with the
// untouched input by "Mix", into the host's framebuffer.
#include <iterator>

#include "effect/passes/pass_frame.h"
#include "effect/stage_variants.h"
#include "gl/render_target.h"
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

// What the earlier passes left for the composite.
struct CompositeInputs {
    const fx::RenderTarget& strands;
    bool strandsDrawn;
    const fx::RenderTarget& comb;
    const fx::RenderTarget& light;
};

class CompositePass {
public:
    static constexpr fx::Sampler kInput{0, "uIn"};
    static constexpr fx::Sampler kStrands{1, "uStr"};
    static constexpr fx::Sampler kComb{2, "uComb"};
    static constexpr fx::Sampler kLight{3, "uLight"};

    // The pass's program with its leaner builds, unbuilt.
    static StageVariants MakePrograms();
    // Draws with these programs from now on: built once per GL context and
    // shared by every instance on it, they keep no state between frames.
    void Attach(StageVariants& programs) { programs_ = &programs; }
    // Always drawn, with the leanest program that gives the same picture.
    void Draw(const PassFrame& f, const CompositeInputs& in);


private:
    void SetUniforms(const PassFrame& f, const CompositeInputs& in);

    StageVariants* programs_ = nullptr;
};
