/*
 * Sums three velocities at a point: two octaves of curl noise, a constant pull from gravity and
 * wind, and a swirl round the area centre. flowVelocity also hands back its noise values, and
 * flowStreamFunction must receive those same values for the same point, or psi and the velocity
 * describe different fields. The two functions share the beat surge, the octave constants and
 * vortexCore, so a change to an amplitude or a frequency in one has to be carried into the other.
 */
#pragma once
// GLSL piece "flow_field": the animated flow that carries the strands and
// combs the picture. The flow pass renders it; the sim pass walks along it.
// Needs the snoise library.
namespace silkrun {
// At a uKick of 1 the turbulence is 3.5 times its resting strength. The swirl is zero at the
// centre, strongest about 0.13 away, where 7 r squared equals 0.12, and fades beyond. The 14 in
// flowStreamFunction is twice vortexCore's 7: the slope of log(7 r squared + 0.12) is 14 r over
// the core, so dividing by 14 gives back the swirl velocity. Change both together. uScale must not
// be 0, as psi divides by it.
inline constexpr const char* kFlowFieldGLSL = R"GLSL(
uniform float uAspect;
uniform float uTime;
uniform vec4 uArea;
uniform float uGrav;
uniform float uTurb;
uniform float uSwirl;
uniform float uWind;
uniform float uScale;
uniform float uKick;
uniform vec2 uDown;
uniform vec2 uWindDir;

// The second noise octave is finer, faster, shifted and weaker than the first.
const float kOctave2Freq = 2.3;
const float kOctave2Shift = 7.7;
const float kOctave2Speed = 1.3;
const float kOctave2Weight = 0.45;
// How far a full beat kick raises the turbulence.
const float kKickSurge = 2.5;
// Gain of the uniform pull of gravity and wind.
const float kPull = 1.6;
// Gain of the swirl around the area centre.
const float kSwirlGain = 2.2;

// The vortex's squared-distance falloff, softened by 0.12 so the core has no singularity.
float vortexCore(vec2 d) {
    return dot(d, d) * 7.0 + 0.12;
}

// From the area centre (the vortex's centre) to aspect-space point p.
vec2 fromAreaCentre(vec2 p) {
    return p - vec2(uArea.x * uAspect, uArea.y);
}

// The field's velocity at aspect-space point p and flow time t.
// shift moves the field in time and the first octave in space: the sim gives
// each clump its own, the flow pass renders the field itself with 0.
// n receives the two octaves' noise values, from which the flow pass builds
// the stream function.
vec2 flowVelocity(vec2 p, float t, float shift, out vec2 n) {
    t += shift;
    // Curl noise: gradients turned by a right angle carry no divergence.
    vec3 g1 = vec3(0.0);
    vec3 g2 = vec3(0.0);
    n.x = snoiseg(vec3(p * uScale + shift * 0.37, t), g1);
    n.y = snoiseg(vec3(p * uScale * kOctave2Freq + kOctave2Shift, t * kOctave2Speed), g2);
    vec2 v = (vec2(g1.y, -g1.x) + kOctave2Weight * vec2(g2.y, -g2.x))
             * uTurb * (1.0 + kKickSurge * uKick);
    v += uDown * uGrav * kPull + uWindDir * uWind * kPull;
    vec2 d = fromAreaCentre(p);
    v += vec2(-d.y, d.x) * uSwirl * kSwirlGain / vortexCore(d);
    return v;
}

// The stream function of the field at p without its uniform pull, from the
// noise values flowVelocity gave there. Dividing by each octave's frequency
// undoes the chain rule of the scaled argument, so the noise velocity is
// exactly the rotated slope of psi in aspect space. The pull's linear stream
// function stays out, which keeps psi small enough for half floats.
float flowStreamFunction(vec2 p, vec2 n) {
    float amp = uTurb * (1.0 + kKickSurge * uKick);
    float psi = (n.x / uScale + kOctave2Weight * n.y / (uScale * kOctave2Freq)) * amp;
    return psi - uSwirl * kSwirlGain / 14.0 * log(vortexCore(fromAreaCentre(p)));
}
)GLSL";
}  // namespace silkrun
