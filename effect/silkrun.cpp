// Silkrun's parameter table: 39 host parameters in four groups.
#include "effect/silkrun.h"

#include "effect/quality_tiers.h"

namespace {
constexpr const char* kStrands = "Strands";
constexpr const char* kHairLook = "Hair Look";
constexpr const char* kWater = "Water";
constexpr const char* kOutput = "Output";
}  // namespace

// Creates the passes, then registers the parameters and keeps each returned index in p_. The
// passes get their programs later, in CreateGLResources.
Silkrun::Silkrun() {
    for (const PassRow& row : kPassTable) {
        const int i = PassIndex(row.pass);
        passes_[i] = row.make();
        // Set once and read through PassFrame every frame, so replacing a pass would need this
        // pointer renewed.
        outputs_.targets[i] = &passes_[i]->target();
    }

    p_.style = AddOptionParam(
        "Style", {"Auto Morph", "Wet Fall", "Underwater Float", "Swirl", "Wind Blow", "Tangle"}, 0,
        kStrands);
    p_.morphSpeed = AddFloatParam("Morph Speed", 0.35f, 0.0f, 1.0f, kStrands);
    p_.strands = AddFloatParam("Strands", 0.09f, 0.0f, 1.0f, kStrands);
    // The minimum stays above zero: at 0.05 the sim pass still gets segments of about 0.0016.
    p_.length = AddFloatParam("Length", 0.45f, 0.05f, 1.0f, kStrands);
    p_.thickness = AddFloatParam("Thickness", 0.65f, 0.0f, 1.0f, kStrands);
    p_.flowSpeed = AddFloatParam("Flow Speed", 0.5f, 0.0f, 2.0f, kStrands);
    p_.turbulence = AddFloatParam("Turbulence", 1.0f, 0.0f, 2.0f, kStrands);
    p_.clumping = AddFloatParam("Clumping", 0.8f, 0.0f, 1.0f, kStrands);
    p_.direction = AddFloatParam("Direction", 0.0f, -180.0f, 180.0f, kStrands);
    p_.areaX = AddFloatParam("Area X", 0.5f, 0.0f, 1.0f, kStrands);
    p_.areaY = AddFloatParam("Area Y", 0.62f, 0.0f, 1.0f, kStrands);
    p_.areaWidth = AddFloatParam("Area Width", 0.6f, 0.02f, 1.5f, kStrands);
    p_.areaHeight = AddFloatParam("Area Height", 0.72f, 0.02f, 1.5f, kStrands);
    // The sim pass takes a value above 0.5 as on, and follows only when the host also supplies an
    // input texture.
    p_.followSubject = AddToggleParam("Follow Subject", true, kStrands);
    p_.combPicture = AddFloatParam("Comb Picture", 0.15f, 0.0f, 1.0f, kStrands);
    p_.combLength = AddFloatParam("Comb Length", 0.4f, 0.0f, 1.0f, kStrands);

    // The strand pass sends the option's position to its shader as uPalette, so reordering these
    // names changes the number each look sends; "Custom" is 7.
    p_.hairColor = AddOptionParam("Hair Color",
                                  {"Picture Mix", "Picture", "Bleach Blonde", "Jet Black",
                                   "Blonde + Black", "Copper", "Silver", "Custom"},
                                  0, kHairLook);
    // A colour takes three consecutive indices: the strand pass reads customColor, customColor + 1
    // and customColor + 2. The two colours therefore count as six of the 39 parameters.
    p_.customColor = AddColorParam("Custom Color", 0.9f, 0.55f, 0.85f, kHairLook);
    p_.darkStrands = AddFloatParam("Dark Strands", 0.3f, 0.0f, 1.0f, kHairLook);
    p_.colorDrag = AddFloatParam("Color Drag", 0.55f, 0.0f, 1.0f, kHairLook);
    p_.shine = AddFloatParam("Shine", 0.65f, 0.0f, 1.0f, kHairLook);
    p_.rainbowSplit = AddFloatParam("Rainbow Split", 0.6f, 0.0f, 1.0f, kHairLook);
    p_.glow = AddFloatParam("Glow", 0.12f, 0.0f, 1.0f, kHairLook);
    // At or below kStageOff (0.001) the strand pass returns before drawing.
    p_.strandOpacity = AddFloatParam("Strand Opacity", 0.92f, 0.0f, 1.0f, kHairLook);

    p_.caustics = AddFloatParam("Caustics", 0.3f, 0.0f, 1.0f, kWater);
    p_.wrapShine = AddFloatParam("Wrap Shine", 0.1f, 0.0f, 1.0f, kWater);
    p_.causticScale = AddFloatParam("Caustic Scale", 0.45f, 0.0f, 1.0f, kWater);
    p_.causticSpeed = AddFloatParam("Caustic Speed", 0.4f, 0.0f, 1.0f, kWater);
    p_.causticColor = AddColorParam("Caustic Color", 0.93f, 1.0f, 1.0f, kWater);
    p_.refraction = AddFloatParam("Refraction", 0.35f, 0.0f, 1.0f, kWater);
    p_.drips = AddFloatParam("Drips", 0.35f, 0.0f, 1.0f, kWater);
    p_.wetGrade = AddFloatParam("Wet Grade", 0.6f, 0.0f, 1.0f, kWater);

    p_.beatKick = AddFloatParam("Beat Kick", 0.0f, 0.0f, 1.0f, kOutput);
    // The names come from the tier table in row order, so the option number is also the row
    // number, and the default 0 is "Auto".
    p_.quality = AddOptionParam("Quality", QualityOptionNames(), 0, kOutput);
    // Like Strand Opacity, a value at or below 0.001 stops the strand pass from drawing.
    p_.mix = AddFloatParam("Mix", 1.0f, 0.0f, 1.0f, kOutput);
    FinishParams();
    // Has to follow the last registration, or ParamCount() would leave later parameters out. The
    // copy gives the trial settings one slot per host index, filled with the starting values.
    trial_.assign(ParamValues(), ParamValues() + ParamCount());
}
