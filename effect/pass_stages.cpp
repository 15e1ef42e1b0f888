#include "effect/pass_stages.h"

bool ShowsInputOnly(float mix) { return !(mix > 0.0f); }

unsigned LightStages(float caustics, float wrap, float mix) {
    unsigned stages = 0;
    if (ShowsInputOnly(mix)) return stages;
    if (caustics > kStageOff) stages |= kLightCaustics;
    if (wrap > kStageOff) stages |= kLightWrap;
    return stages;
}

unsigned CompositeStages(float mix, float drips, bool strandsDrawn, float glow) {
    if (ShowsInputOnly(mix)) return 0;
    unsigned stages = kCompositeEffect;
    // A drip length is uDrip times factors no larger than 1, so only a strength
    // of 0 keeps every column dry for certain.
    if (drips > 0.0f) stages |= kCompositeDrips;
    if (strandsDrawn) {
        stages |= kCompositeStrands;
        if (glow > kStageOff) stages |= kCompositeGlow;
    }
    return stages;
}
