#pragma once
// Fragment text of the flow field pass: direction, speed and stream function of the animated flow.
namespace silkrun {
inline constexpr const char* kFlowFragmentGLSL = R"GLSL(#version 410 core
//#include common
//#include snoise

uniform vec2 uSize;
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

out vec4 fragColor;

void main() {
    // Texel position in uv space, then in aspect space so the noise is isotropic.
    vec2 uv = gl_FragCoord.xy / uSize;
    vec2 p = vec2(uv.x * uAspect, uv.y);

    // Noise amplitude: the beat kick makes the turbulence surge.
    float amp = uTurb * (1.0 + 2.5 * uKick);

    // Two simplex-noise samples with gradients; the second octave is finer, faster and shifted.
    vec3 g1 = vec3(0.0);
    vec3 g2 = vec3(0.0);
    float n1 = snoiseg(vec3(p * uScale, uTime), g1);
    float n2 = snoiseg(vec3(p * uScale * 2.3 + 7.7, uTime * 1.3), g2);

    // Curl-noise velocity: gradients turned by a right angle carry no divergence.
    vec2 v = (vec2(g1.y, -g1.x) + 0.45 * vec2(g2.y, -g2.x)) * amp;

    // Its stream function: dividing by each octave's frequency undoes the chain rule of the scaled
    // argument, so the velocity above is exactly the rotated slope of psi in aspect space.
    float psi = (n1 / uScale + 0.45 * n2 / (uScale * 2.3)) * amp;

    // Uniform flow: its linear stream function stays out of psi, which keeps psi small enough for
    // half floats; the comb pass adds that term back itself.
    vec2 U = uDown * uGrav * 1.6 + uWindDir * uWind * 1.6;
    v = v + U;

    // Vortex around the area centre, softened by 0.12 so the core has no singularity.
    vec2 d = p - vec2(uArea.x * uAspect, uArea.y);
    float K = uSwirl * 2.2;
    float r2 = dot(d, d);
    float core = r2 * 7.0 + 0.12;
    v = v + vec2(-d.y, d.x) * K / core;
    psi = psi - K / 14.0 * log(core);

    // Speed and direction; where the flow stalls the direction points against gravity.
    float l = length(v);
    vec2 dir = l > 1e-5 ? v / l : -uDown;
    fragColor = vec4(dir, l, psi);
}
)GLSL";
}  // namespace silkrun
