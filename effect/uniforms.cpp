// The value of every uniform of every pass, from the parameters, the frame and
// the values derived at the start of the frame.
#include <algorithm>
#include <cmath>

#include "effect/noise_texture.h"
#include "effect/silkrun.h"

// Shared by the sim and flow passes so that both receive the same field inputs. A field uniform
// set in only one of the callers would let strands and flow texture disagree.
void Silkrun::SetFlowFieldUniforms(fx::ShaderProgram& s, const FrameValues& v) {
    s.SetFloat("uAspect", v.aspect);
    s.SetFloat("uTime", clocks_.flow);
    s.SetVec4("uArea", Value(p_.areaX), Value(p_.areaY), Value(p_.areaWidth),
              Value(p_.areaHeight));
    s.SetFloat("uGrav", v.style.grav);
    s.SetFloat("uTurb", v.turbulence);
    s.SetFloat("uSwirl", v.style.swirl);
    s.SetFloat("uWind", v.style.wind);
    s.SetFloat("uScale", v.noiseScale);
    s.SetFloat("uKick", v.kick);
    s.SetVec2("uDown", v.down[0], v.down[1]);
    s.SetVec2("uWindDir", v.windDir[0], v.windDir[1]);
}

// Adds the strand-specific values to the shared field inputs. Sampler uniforms such as uIn hold
// texture unit numbers, here and in the other setters, so they must match the units the pass binds
// its textures to.
void Silkrun::SetSimUniforms(const fx::FrameContext& f, const FrameValues& v) {
    fx::ShaderProgram& s = sim_;
    SetFlowFieldUniforms(s, v);
    s.SetInt("uIn", 0);
    s.SetVec2("uMaxUV", f.maxU, f.maxV);
    s.SetFloat("uLifeT", clocks_.life);
    s.SetFloat("uLife", v.style.life);
    s.SetInt("uK", kStrandPoints);
    // 32 points have 31 gaps between them, so a length of 0.31 gives segments of 0.01.
    s.SetFloat("uSeg", Value(p_.length) / static_cast<float>(kStrandPoints - 1));
    s.SetFloat("uTurn", v.style.turn);
    s.SetFloat("uWave", v.style.wave);
    // Following needs a picture to read, so without an input texture it is off whatever the
    // control says.
    s.SetInt("uFollow", Value(p_.followSubject) > 0.5f && f.inputTexture != 0 ? 1 : 0);
    s.SetFloat("uClumpVar", v.clumpVar);
    s.SetFloat("uClumpSize", v.clumpSize);
}

void Silkrun::SetStrandUniforms(const fx::FrameContext& f, const FrameValues& v) {
    fx::ShaderProgram& s = strand_;
    const float strandHeight = static_cast<float>(v.strandSize.height);
    s.SetInt("uIn", 0);
    s.SetInt("uSim", 1);
    s.SetVec2("uMaxUV", f.maxU, f.maxV);
    s.SetInt("uK", kStrandPoints);
    s.SetFloat("uAspect", v.aspect);
    // The width scales with the strand texture's height, so strands keep their proportion at every
    // quality. Thickness 0.25 gives 0.125 * 6 + 0.4 = 1.15 at height 1080 and 2.3 at 2160; the 0.4
    // keeps a strand at thickness 0 from vanishing.
    s.SetFloat("uWidthPx",
               strandHeight / 1080.0f * (std::pow(Value(p_.thickness), 1.5f) * 6.0f + 0.4f));
    s.SetVec2("uRes", static_cast<float>(v.strandSize.width), strandHeight);
    s.SetFloat("uOpacity", Value(p_.strandOpacity));
    // Adding 0.5 before the cast rounds to the nearest option, so 1.9999 selects 2 and not 1.
    s.SetInt("uPalette", static_cast<int>(Value(p_.hairColor) + 0.5f));
    // The colour takes three consecutive parameter indexes, which must stay together and in this
    // order.
    s.SetVec3("uCustom", Value(p_.customColor), Value(p_.customColor + 1),
              Value(p_.customColor + 2));
    s.SetFloat("uDark", Value(p_.darkStrands));
    s.SetFloat("uShine", Value(p_.shine));
    s.SetFloat("uFollowCol", Value(p_.colorDrag));
    // Strands run on the flow clock at six times its rate, the comb below at three times, so both
    // stop when that clock stops.
    s.SetFloat("uTime", 6.0f * clocks_.flow);
    s.SetFloat("uClumpSize", v.clumpSize);
}

// uSize must describe the flow target really drawn to; its width is fixed and its height comes
// from the frame values.
void Silkrun::SetFlowUniforms(const FrameValues& v) {
    flow_.SetVec2("uSize", static_cast<float>(kFlowWidth), static_cast<float>(v.flowHeight));
    SetFlowFieldUniforms(flow_, v);
}

void Silkrun::SetCombUniforms(const fx::FrameContext& f, const FrameValues& v) {
    fx::ShaderProgram& s = comb_;
    const float combLength = Value(p_.combLength);
    const float width = static_cast<float>(v.combSize.width);
    const float height = static_cast<float>(v.combSize.height);
    // One noise texel per three comb texels.
    const float n = width / 3.0f * (1.0f / static_cast<float>(kNoiseSize));
    // The stronger of the two directed pulls; it sets uEdge below.
    const float m = std::max(v.style.wind, v.style.grav);
    s.SetInt("uIn", 0);
    s.SetInt("uFlow", 1);
    s.SetInt("uNoise", 2);
    s.SetVec2("uMaxUV", f.maxU, f.maxV);
    s.SetFloat("uAspect", v.aspect);
    // Ranges from 0.015 at comb length 0 to 0.175 at 1, so it does not reach zero.
    s.SetFloat("uLen", 0.015f + combLength * 0.16f);
    // The second factor reduces to height / (3 * kNoiseSize), the same density as across, so noise
    // texels stay square on the comb. A comb of 960 x 540 spans 320 x 180 noise texels.
    s.SetVec2("uNoiseScale", n, height * n / width);
    s.SetVec2("uNoiseOff", 0.0f, clocks_.flow * 0.02f);
    s.SetFloat("uStreak", 1.0f);
    s.SetFloat("uShine", Value(p_.shine));
    // Without gravity the displacement is half of what it is at full gravity: for comb length 1,
    // 0.0475 against 0.095.
    s.SetFloat("uDisp", (v.style.grav * 0.5f + 0.5f) * (combLength * 0.08f + 0.015f));
    s.SetFloat("uBands", 22.321428f);
    // The same uniform flow the flow pass added, whose stream function it left out.
    s.SetVec2("uU", 1.6f * (v.style.grav * v.down[0] + v.style.wind * v.windDir[0]),
              1.6f * (v.style.grav * v.down[1] + v.style.wind * v.windDir[1]));
    // Squaring keeps weak pulls near the 0.05 floor: m = 0.14 gives about 0.069, while m = 1 gives
    // 1.
    s.SetFloat("uEdge", 0.95f * m * m + 0.05f);
    s.SetFloat("uTime", 3.0f * clocks_.flow);
}

void Silkrun::SetLightUniforms(const FrameValues& v) {
    // Uniform values belong to a single GL program, so a newly chosen variant does not have those
    // set on another. Call this after Select, and set every value each time.
    fx::ShaderProgram& s = light_.current();
    s.SetFloat("uAspect", v.aspect);
    s.SetFloat("uTime", clocks_.caustic);
    s.SetFloat("uCaus", Value(p_.caustics));
    s.SetFloat("uCausScale", Value(p_.causticScale));
    s.SetFloat("uWrap", Value(p_.wrapShine));
}

void Silkrun::SetCompositeUniforms(const fx::FrameContext& f, const FrameValues& v) {
    // As with the light pass, this addresses the variant Select returned last.
    fx::ShaderProgram& s = composite_.current();
    const float width = static_cast<float>(f.width);
    const float height = static_cast<float>(f.height);
    // Without a light texture there is nothing to light the picture with.
    const bool lit = lightTarget_.fbo != 0;
    s.SetInt("uIn", 0);
    s.SetInt("uStr", 1);
    s.SetInt("uComb", 2);
    s.SetInt("uLight", 3);
    s.SetVec2("uMaxUV", f.maxU, f.maxV);
    // One step in units of a 1080-line picture, in texture coordinates. At 3840 x 2160 it is
    // 2/3840 by 2/2160, two real pixels, so offsets built on it keep their share of the picture at
    // any output size.
    s.SetVec2("uPx", (1.0f / width) * (height / 1080.0f), (1.0f / height) * (height / 1080.0f));
    // Zeroing this amount and uWrap below removes the light's contribution while the sampler setup
    // stays the same.
    s.SetFloat("uCaus", lit ? Value(p_.caustics) : 0.0f);
    s.SetVec3("uCausColor", Value(p_.causticColor), Value(p_.causticColor + 1),
              Value(p_.causticColor + 2));
    s.SetFloat("uRefr", Value(p_.refraction));
    s.SetFloat("uDrip", Value(p_.drips));
    s.SetFloat("uDripT", clocks_.drip);
    s.SetFloat("uGrade", Value(p_.wetGrade));
    s.SetFloat("uChroma", Value(p_.rainbowSplit));
    s.SetFloat("uGlow", Value(p_.glow));
    s.SetFloat("uMix", Value(p_.mix));
    s.SetInt("uStrOn", v.strandsDrawn ? 1 : 0);
    s.SetFloat("uWrap", lit ? Value(p_.wrapShine) : 0.0f);
    // Aspect, caustic clock and caustic scale repeat what SetLightUniforms sends; change them in
    // both places or the two passes work from different values.
    s.SetFloat("uAspect", v.aspect);
    s.SetFloat("uTime", clocks_.caustic);
    s.SetFloat("uCausScale", Value(p_.causticScale));
    // Only a comb texture that exists can be mixed in.
    s.SetFloat("uCombMix", v.combAmount > kStageOff && combTarget_.fbo ? v.combAmount : 0.0f);
}
