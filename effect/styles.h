#pragma once
// The motion styles: five presets of flow strengths and strand character, and
// "Auto Morph", which holds each for a while and blends smoothly to the next.

struct StylePreset {
    float grav;     // strength of gravity
    float turb;     // turbulence factor
    float swirl;    // swirl around the area centre
    float wind;     // strength of the wind
    float scale;    // noise scale factor
    float turn;     // how far each strand step turns toward the flow
    float wave;     // sideways wave of the strands
    float life;     // clump life cycles per unit of the life clock
    float comb;     // comb factor
    float density;  // strand-count factor
};

// Rows in the order of the "Style" options after "Auto Morph".
extern const StylePreset kStylePresets[5];
// Indexes into kStylePresets; "Wet Fall" returns between every two others.
extern const int kMorphOrder[8];

// Advances the morph clock by (0.25 × morphSpeed + 0.03) × dt, only under
// "Auto Morph"; styleValue is the "Style" parameter.
void AdvanceMorph(float styleValue, float morphSpeed, float dt, float& morphClock);
// The style values at a morph clock: a fixed style's row, or under "Auto
// Morph" the blend the clock has reached.
StylePreset StyleAt(float styleValue, float morphClock);
