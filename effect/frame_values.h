#pragma once
// Values derived once at the start of a frame and shared by the passes.
#include "effect/effect_clocks.h"
#include "effect/param_index.h"
#include "effect/quality_tiers.h"
#include "effect/styles.h"
#include "framework/frame_context.h"

// The strands of a full frame ("Strands" at 1 on a style of density 1), and
// the rows of the sim texture: no frame draws more.
inline constexpr int kMaxStrands = 1024;

struct FrameValues {
    float aspect;         // W / max(H, 1)
    StylePreset style;    // the frame's style values
    int strandCount;      // N: round(kMaxStrands × density × "Strands")
    float combAmount;     // A: comb × "Comb Picture"
    float turbulence;     // T: turb × "Turbulence"
    float noiseScale;     // S: scale × 1.25
    float clumpSize;      // C: strands per clump, 2 to 16
    float clumpVar;       // V: spread of the per-clump offsets
    float down[2];        // gravity direction D
    float windDir[2];     // wind direction E
    float kick;           // envelope × "Beat Kick"
    const QualityTier* quality;  // the "Quality" tier
};

// The frame's values from the parameters and the clocks as this frame's
// advance left them; changes nothing.
FrameValues DeriveFrameValues(const fx::FrameContext& frame, const float* params,
                              const ParamIndex& p, const EffectClocks& clocks);
