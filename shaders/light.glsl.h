/*
 * Writes the slope of a slow noise field to x and y, caustics to z and wrap glints to w. The same
 * slope also shifts the glitter and wrap lookups, so they move with the refraction. It is computed
 * whatever the switches say, while a stage that is off leaves its channel at 0. uCaus and uWrap
 * only gate the work here; the composite pass applies their strength, so scaling by them here
 * would count them twice. Positions have x multiplied by uAspect, which keeps cells from
 * stretching with the picture.
 */
#pragma once
// Fragment text of the light pass: refraction gradient, caustic brightness and wrap-glint brightness.
namespace silkrun {
// In vor a feature point is at most 1.92 away per axis, about 7.4 squared, so the starting 8.0 is
// always replaced. On a border F1 equals F2 and that layer's exponential is 1; both layers
// together peak at 1.7 squared times 0.6, about 1.73. The slopes can be negative, so the target
// needs a signed format with room above 1. uCausScale 0 gives 3 cells over the picture's height,
// and 1 gives 25. A wrap ridge is 0.9 where n is 0 and about 0.21 where n is 0.1, which keeps the
// lines thin.
inline constexpr const char* kLightFragmentGLSL = R"GLSL(#version 410 core
//#include common
//#include snoise
//#include stage_off

uniform float uAspect;
uniform float uTime;
uniform float uCaus;
uniform float uCausScale;
uniform float uWrap;

in vec2 vUV;

out vec4 fragColor;

// The effect may build this program without a stage that is off for the frame
// by defining its switch as 0; on its own the text keeps every stage.
#ifndef WITH_CAUSTICS
#define WITH_CAUSTICS 1
#endif
#ifndef WITH_WRAP
#define WITH_WRAP 1
#endif

// Distances to the nearest and second-nearest animated feature points of the 3 x 3 cells around p.
vec2 vor(vec2 p, float t) {
    vec2 ip = floor(p);
    vec2 fp = fract(p);
    // Squared distances; 8.0 exceeds any distance within the 3 x 3 neighbourhood.
    float f1 = 8.0;
    float f2 = 8.0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            vec2 g = vec2(float(i), float(j));
            vec2 h = hash22(ip + g);
            // Each point swings inside its cell between 0.08 and 0.92, at its own rate and phase.
            vec2 o = 0.5 + 0.42 * sin(t * (0.55 + 0.8 * h.yx) + 6.2831 * h);
            vec2 r = g + o - fp;
            float d = dot(r, r);
            if (d < f1) {
                f2 = f1;
                f1 = d;
            } else if (d < f2) {
                f2 = d;
            }
        }
    }
    return vec2(sqrt(f1), sqrt(f2));
}

// Caustic network: two cellular layers, bright where F2 meets F1 on the cell borders.
float caustic(vec2 p, float t) {
    // Domain warp: bends the straight cell borders into wobbly light lines.
    vec3 g = vec3(0.0);
    snoiseg(vec3(p * 0.33, t * 0.12), g);
    p = p + g.xy * 0.32;

    vec2 a = vor(p, t);
    vec2 b = vor(p * 1.63 + vec2(3.1, 1.7), t * 1.27);

    float c = exp(-(a.y - a.x) * 11.0) + 0.7 * exp(-(b.y - b.x) * 13.0);
    return c * c * 0.6;
}

void main() {
    vec2 P = vec2(vUV.x * uAspect, vUV.y);

    // Refraction gradient, always written so the composite can refract without caustics or glints.
    vec3 g = vec3(0.0);
    snoiseg(vec3(P * 3.2, uTime * 0.22), g);

    float cl = 0.0;
    float wg = 0.0;

    // Caustics.
#if WITH_CAUSTICS
    if (uCaus > kStageOff) {
        float ca = caustic(P * (3.0 + uCausScale * 22.0), uTime * 0.65);

        // Glitter: high powers of the positive noise lobes leave only sparse sparkles,
        // stronger on the caustic lines.
        float gs = 40.0 + uCausScale * 60.0;
        float gl1 = snoise3(vec3(P * gs + g.xy * 2.0, uTime * 0.9));
        float gl2 = snoise3(vec3(P * gs * 1.7 - 3.1, uTime * 1.3 + 5.0));
        float glit = pow(max(gl1, 0.0), 7.0) * 9.0 + pow(max(gl2, 0.0), 9.0) * 7.0;
        glit = glit * (0.4 + ca * 2.0);

        cl = ca + glit * 0.18;
    }
#endif

    // Wrap glints: ridged noise gives thin bright crinkles where the noise crosses zero.
#if WITH_WRAP
    if (uWrap > kStageOff) {
        vec3 gw = vec3(0.0);
        float n = snoiseg(vec3(P * 9.0 + g.xy * 0.6, uTime * 0.35), gw);
        float r1 = 1.0 - abs(n);
        float n2 = snoise3(vec3(P * 21.0 - g.xy, uTime * 0.5 + 3.0));
        float r2 = 1.0 - abs(n2);
        wg = pow(max(r1, 0.0), 14.0) * 0.9 + pow(max(r2, 0.0), 22.0) * 0.6;
    }
#endif

    fragColor = vec4(g.x, g.y, cl, wg);
}
)GLSL";
}  // namespace silkrun
