#pragma once
// Fragment text of the flow field pass: direction, speed and stream function of the animated flow.
namespace silkrun {
inline constexpr const char* kFlowFragmentGLSL = R"GLSL(#version 410 core
//#include common
//#include snoise

//#include flow_field

uniform vec2 uSize;

out vec4 fragColor;

void main() {
    // Texel position in uv space, then in aspect space so the noise is isotropic.
    vec2 uv = gl_FragCoord.xy / uSize;
    vec2 p = vec2(uv.x * uAspect, uv.y);

    vec2 n = vec2(0.0);
    vec2 v = flowVelocity(p, uTime, 0.0, n);
    float psi = flowStreamFunction(p, n);

    // Speed and direction; where the flow stalls the direction points against gravity.
    float l = length(v);
    vec2 dir = l > 1e-5 ? v / l : -uDown;
    fragColor = vec4(dir, l, psi);
}
)GLSL";
}  // namespace silkrun
