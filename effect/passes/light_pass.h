#pragma once
// The light: the refraction gradient, the caustic network with its glitter and
// the plastic-wrap glints, into the light texture (RGBA16F: gradient in xy,
// caustics in z, glints in w) within the quality's pixel budget.
#include <iterator>

#include "effect/passes/pass_frame.h"
#include "effect/stage_variants.h"
#include "gl/render_target.h"

// Optional stages of the light program: bit i of a stage set is kLightSwitches[i].
enum LightStage : unsigned { kLightCaustics = 1u, kLightWrap = 2u };
inline constexpr const char* kLightSwitches[] = {"WITH_CAUSTICS", "WITH_WRAP"};
inline constexpr int kLightStageCount = static_cast<int>(std::size(kLightSwitches));

// The stages a frame needs, from the values the program receives as uCaus and
// uWrap, and "Mix". While the composite shows the input only, nothing reads the
// caustics or glints, and the light texture keeps just its gradient.
unsigned LightStages(float caustics, float wrap, float mix);

class LightPass {
public:
    // The light texture: the output within the quality's pixel budget.
    static Size2 Size(int width, int height, int quality);

    // The pass's program with its leaner builds, unbuilt.
    static StageVariants MakePrograms();
    // Draws with these programs from now on: built once per GL context and
    // shared by every instance on it, they keep no state between frames.
    void Attach(StageVariants& programs) { programs_ = &programs; }
    // Deletes the target; the programs belong to the context's set.
    void Release();
    // The light texture at the frame's size; false when it could not be made.
    bool Ensure(const PassFrame& f);
    // Draws with the leanest program that gives the same texture.
    void Draw(const PassFrame& f);

    const fx::RenderTarget& target() const { return target_; }

private:
    void SetUniforms(const PassFrame& f);

    StageVariants* programs_ = nullptr;
    fx::RenderTarget target_;
};
