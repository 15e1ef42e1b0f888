#pragma once
// Values derived once per frame and shared by the passes' uniforms.
#include "effect/styles.h"
#include "effect/target_sizes.h"

struct FrameValues {
    float aspect;         // W / max(H, 1)
    StylePreset style;    // the frame's style values
    int strandCount;      // N: round(1024 × density × "Strands")
    float combAmount;     // A: comb × "Comb Picture"
    float turbulence;     // T: turb × "Turbulence"
    float noiseScale;     // S: scale × 1.25
    float clumpSize;      // C: strands per clump, 2 to 16
    float clumpVar;       // V: spread of the per-clump offsets
    float down[2];        // gravity direction D
    float windDir[2];     // wind direction E
    float kick;           // envelope × "Beat Kick"
    int quality;          // "Quality" as an index
    Size2 strandSize;
    int flowHeight;
    Size2 combSize;
    bool strandsDrawn;    // the strand flag
};
