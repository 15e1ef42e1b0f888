/*
 * Turns the parameters and clocks into the one set of values that the frame's passes share. The
 * style comes first because strand count, comb amount, turbulence and noise scale multiply its
 * fields.
 */
#include "effect/frame_values.h"

#include <algorithm>
#include <cmath>

FrameValues DeriveFrameValues(const fx::FrameContext& f, const float* params,
                              const ParamIndex& p, const EffectClocks& clocks) {
    FrameValues v{};
    const int width = static_cast<int>(f.width);
    const int height = static_cast<int>(f.height);
    v.aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    v.style = StyleAt(params[p.style], clocks.morph);
    v.kick = clocks.kickEnvelope * params[p.beatKick];

    v.strandCount = static_cast<int>(std::round(static_cast<float>(kMaxStrands) * v.style.density * params[p.strands]));
    v.combAmount = v.style.comb * params[p.combPicture];
    v.turbulence = v.style.turb * params[p.turbulence];
    v.noiseScale = v.style.scale * 1.25f;
    v.clumpSize = 14.0f * params[p.clumping] + 2.0f;
    // More clumping means larger clumps with less spread: 0 gives size 2 and spread 6, 1 gives
    // size 16 and spread 0.9.
    v.clumpVar = (1.0f - 0.85f * params[p.clumping]) * 6.0f;

    // Direction 0: gravity points down the picture and the wind blows right.
    const float theta = 3.1415927f * params[p.direction] / 180.0f;
    // At direction 90, down is (1, 0) and the wind (0, 1): both stay unit length and
    // perpendicular.
    v.down[0] = std::sin(theta);
    v.down[1] = -std::cos(theta);
    v.windDir[0] = std::cos(theta);
    v.windDir[1] = std::sin(theta);

    v.quality = &TierOf(params[p.quality]);
    return v;
}
