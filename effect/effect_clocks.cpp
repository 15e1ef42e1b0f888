#include "effect/effect_clocks.h"

#include <cmath>

#include "effect/styles.h"

void EffectClocks::Advance(float dt, bool newBeat, const float* params, const ParamIndex& p) {
    AdvanceMorph(params[p.style], params[p.morphSpeed], dt, morph);
    AdvanceFrame(dt, params[p.flowSpeed], newBeat, params[p.beatKick]);
    AdvanceCaustic(dt, params[p.causticSpeed]);
}

float EffectClocks::AdvanceFrame(float dt, float flowSpeed, bool newBeat, float beatKick) {
    flow += dt * flowSpeed * 0.35f;
    life += (flowSpeed + 0.4f) * dt;
    drip += 0.6f * dt;
    // A beat only starts the envelope while the kick is wanted, so raising
    // "Beat Kick" later never brings back an old beat.
    if (newBeat && beatKick > 0.0f) kickEnvelope = 1.0f;
    kickEnvelope *= std::exp(-5.0f * dt);
    return kickEnvelope * beatKick;
}

void EffectClocks::AdvanceCaustic(float dt, float causticSpeed) {
    caustic += (1.6f * causticSpeed + 0.15f) * dt;
}
