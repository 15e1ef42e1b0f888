#pragma once
// Which optional stages of the light and composite programs a frame needs.
// A stage is left out only when the program's own test would skip it for
// every pixel, so the leaner program draws exactly what the full one would;
// or, at "Mix" 0, when nothing reads what the stage draws. The output picture
// is the same either way.
#include <iterator>

// An optional stage counts as off at or below this strength, in the frame's
// pass choices and in the programs' own tests alike.
inline constexpr float kStageOff = 0.001f;

// Light program: bit i of a stage set is kLightSwitches[i].
enum LightStage : unsigned { kLightCaustics = 1u, kLightWrap = 2u };
inline constexpr const char* kLightSwitches[] = {"WITH_CAUSTICS", "WITH_WRAP"};
inline constexpr int kLightStageCount = static_cast<int>(std::size(kLightSwitches));

// Composite program: bit i of a stage set is kCompositeSwitches[i].
enum CompositeStage : unsigned {
    kCompositeEffect = 1u,   // everything but the untouched input
    kCompositeDrips = 2u,
    kCompositeStrands = 4u,
    kCompositeGlow = 8u,
};
inline constexpr const char* kCompositeSwitches[] = {"WITH_EFFECT", "WITH_DRIPS", "WITH_STRANDS",
                                                     "WITH_GLOW"};
inline constexpr int kCompositeStageCount = static_cast<int>(std::size(kCompositeSwitches));

// True when "Mix" leaves the output the untouched input: mix(orig, o, 0.0) is
// orig itself, whatever the effect made of the picture.
bool ShowsInputOnly(float mix);

// From the values the light program receives as uCaus and uWrap, and "Mix".
// While the composite shows the input only, nothing reads the caustics or
// glints, and the light texture keeps just its gradient.
unsigned LightStages(float caustics, float wrap, float mix);

// From the values the composite receives as uMix, uDrip and uGlow, and the strand flag.
unsigned CompositeStages(float mix, float drips, bool strandsDrawn, float glow);
