#pragma once
// The effect's animation clocks and beat-kick envelope. They start at 0, only
// advance, and survive GL re-initialisation.
#include "effect/param_index.h"

struct EffectClocks {
    float flow = 0.0f;
    float life = 0.0f;
    float drip = 0.0f;
    float caustic = 0.0f;
    float morph = 0.0f;
    float kickEnvelope = 0.0f;

    // The frame's whole advance, once, before any pass reads a clock: the
    // morph clock, the frame clocks and kick envelope, the caustic clock.
    void Advance(float dt, bool newBeat, const float* params, const ParamIndex& p);

    // Flow, life and drip clocks and the kick envelope. Returns the frame's
    // kick (envelope × beatKick).
    float AdvanceFrame(float dt, float flowSpeed, bool newBeat, float beatKick);
    void AdvanceCaustic(float dt, float causticSpeed);
};
