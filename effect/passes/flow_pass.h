#pragma once
// The flow field: the animated flow rendered once per frame for the comb,
// as direction, speed and stream function in half floats.
#include "effect/passes/effect_pass.h"

// The flow texture's width; its height follows the aspect ratio.
constexpr int kFlowWidth = 256;

class FlowPass : public EffectPass {
public:
    // Height of the flow texture, keeping its texels about square.
    static int Height(float aspect);

    // The pass's program, unbuilt.
    static StageVariants MakePrograms();
    // Draws the flow only while the picture is being combed: nothing else reads it.
    bool Run(const PassFrame& f) override;
};
