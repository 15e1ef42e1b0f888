/*
 * Turns the style control and a morph clock into one set of style values: a fixed table row, or a
 * blend of two rows. AdvanceMorph moves the caller's clock and StyleAt only reads it, so equal
 * inputs give equal styles. One tour of kMorphOrder takes 8 clock units, one per slot.
 */
#include "effect/styles.h"

#include <cmath>

const StylePreset kStylePresets[5] = {
    // grav  turb  swirl wind scale turn  wave  life  comb  density
    {1.0f, 0.1f, 0.0f, 0.0f, 1.5f, 0.3f, 0.25f, 0.05f, 0.8f, 1.0f},     // Wet Fall
    {0.14f, 0.95f, 0.1f, 0.0f, 1.2f, 0.42f, 1.0f, 0.07f, 0.75f, 1.0f},  // Underwater Float
    {0.06f, 0.55f, 1.0f, 0.0f, 1.4f, 0.55f, 0.8f, 0.07f, 0.8f, 1.0f},   // Swirl
    {0.18f, 0.6f, 0.0f, 1.0f, 1.3f, 0.45f, 1.0f, 0.08f, 0.85f, 1.0f},   // Wind Blow
    {0.04f, 1.7f, 0.25f, 0.0f, 2.7f, 0.8f, 1.2f, 0.09f, 0.7f, 1.0f},    // Tangle
};

const int kMorphOrder[8] = {0, 1, 0, 2, 0, 4, 0, 3};

namespace {

StylePreset Blend(const StylePreset& a, const StylePreset& b, float h) {
    auto mix = [h](float x, float y) { return x + (y - x) * h; };
    return StylePreset{mix(a.grav, b.grav),   mix(a.turb, b.turb),   mix(a.swirl, b.swirl),
                       mix(a.wind, b.wind),   mix(a.scale, b.scale), mix(a.turn, b.turn),
                       mix(a.wave, b.wave),   mix(a.life, b.life),   mix(a.comb, b.comb),
                       mix(a.density, b.density)};
}

}  // namespace

namespace {

int StyleOption(float styleValue) { return static_cast<int>(styleValue + 0.5f); }

}  // namespace

void AdvanceMorph(float styleValue, float morphSpeed, float dt, float& morphClock) {
    // The 0.03 keeps the morph creeping at speed 0. At speed 1 the clock gains 0.28 per unit of
    // dt, so a tour takes about 28.6.
    if (StyleOption(styleValue) == 0) morphClock += (0.25f * morphSpeed + 0.03f) * dt;
}

StylePreset StyleAt(float styleValue, float morphClock) {
    const int t = StyleOption(styleValue);
    if (t != 0) {
        // Options 1 to 5 map to rows 0 to 4; a value beyond either end uses the nearest row.
        const int row = t - 1 < 0 ? 0 : (t - 1 > 4 ? 4 : t - 1);
        return kStylePresets[row];
    }

    // Flooring wraps negative clocks too: -1 becomes 7.
    const float u = morphClock - 8.0f * std::floor(morphClock / 8.0f);
    const float w = std::floor(u);
    const float f = u - w;
    // Hold for the first 65 % of a slot, then smoothstep to the next style.
    float h = 0.0f;
    if (f >= 0.65f) {
        // At f = 0.825, x is 0.5 and h is 0.5.
        const float x = (f - 0.65f) / 0.35f;
        h = x * x * (3.0f - 2.0f * x);
    }
    // The masks lead slot 7 back to 0, and also catch a tiny negative clock whose u rounds up to
    // 8.
    const int slot = static_cast<int>(w) & 7;
    return Blend(kStylePresets[kMorphOrder[slot]], kStylePresets[kMorphOrder[(slot + 1) & 7]], h);
}
