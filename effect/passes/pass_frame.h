#pragma once
// What every pass reads and draws with in one frame.
#include "effect/effect_clocks.h"
#include "effect/frame_values.h"
#include "effect/param_index.h"
#include "effect/pass_table.h"
#include "framework/frame_context.h"
#include "gl/draw_context.h"

// A render target's size in texels.
struct Size2 {
    int width;
    int height;
};

// What the passes that ran so far this frame left: whether each drew, and its
// texture. The frame fills a pass's entry as soon as the pass has run.
struct PassOutputs {
    bool drawn[kPassCount] = {};
    const fx::RenderTarget* targets[kPassCount] = {};
};

struct PassFrame {
    const fx::FrameContext& host;  // the host's frame: input, output size, step
    const FrameValues& values;     // derived at the start of the frame
    const float* params;           // parameter values by host index
    const ParamIndex& p;           // the host indices
    const EffectClocks& clocks;    // advanced once, before the first pass
    fx::DrawContext& draw;
    GLuint noiseTexture;           // the comb's noise, made at GL initialisation
    const PassOutputs& outputs;

    float Value(int index) const { return params[index]; }
    int Width() const { return static_cast<int>(host.width); }
    int Height() const { return static_cast<int>(host.height); }
    // Whether the pass drew this frame: only then may a later pass read its texture.
    bool Drew(Pass pass) const { return outputs.drawn[PassIndex(pass)]; }
    // The texture the pass drew this frame; 0 when it did not draw.
    GLuint Texture(Pass pass) const {
        return Drew(pass) ? outputs.targets[PassIndex(pass)]->color.id : 0;
    }
    const fx::RenderTarget& Target(Pass pass) const { return *outputs.targets[PassIndex(pass)]; }
};
