#pragma once
// What every pass reads and draws with in one frame.
#include "effect/effect_clocks.h"
#include "effect/frame_values.h"
#include "effect/param_index.h"
#include "effect/pass_profiler.h"
#include "framework/frame_context.h"
#include "gl/draw_context.h"

// A render target's size in texels.
struct Size2 {
    int width;
    int height;
};

struct PassFrame {
    const fx::FrameContext& host;  // the host's frame: input, output size, step
    const FrameValues& values;     // derived at the start of the frame
    const float* params;           // parameter values by host index
    const ParamIndex& p;           // the host indices
    const EffectClocks& clocks;
    fx::DrawContext& draw;
    PassProfiler& profiler;

    float Value(int index) const { return params[index]; }
    int Width() const { return static_cast<int>(host.width); }
    int Height() const { return static_cast<int>(host.height); }
};
