#pragma once
// The effect's animation clocks and beat-kick envelope. They start at 0, only
// advance, and survive GL re-initialisation.

struct EffectClocks {
    float flow = 0.0f;
    float life = 0.0f;
    float drip = 0.0f;
    float caustic = 0.0f;
    float morph = 0.0f;
    float kickEnvelope = 0.0f;

    // Start of a frame: flow, life and drip clocks and the kick envelope.
    // Returns the frame's kick (envelope × beatKick).
    float AdvanceFrame(float dt, float flowSpeed, bool newBeat, float beatKick);
    // Just before the light pass.
    void AdvanceCaustic(float dt, float causticSpeed);
};
