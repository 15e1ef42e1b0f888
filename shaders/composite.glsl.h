/*
 * Carries one premultiplied colour, src, through refraction, comb and drips, divides out its alpha
 * for the grade and the added light, and multiplies it back as base before the strands go over it.
 * It reads what the light, comb and strand passes wrote, so they have to run earlier in the frame
 * when their stages are on. A stage can be skipped by its uniform at run time or cut out by its
 * WITH_ switch at compile time. A switch set to 0 wins over the uniform, so the program chosen
 * must suit the frame's settings, and the defines must stand above the #ifndef lines.
 */
#pragma once
// Composite pass fragment stage: refraction, comb, drips, wet grade, light, strands and glow over the input.
namespace silkrun {
// With uDrip 1, a column whose hc is 0.5 reaches at most 0.0008, under the 0.0015 limit, and stays
// dry; hc 0.9 reaches about 0.155 of the picture's height. The six drag weights add 3 to the
// centre's 1, so ws ends at 4. In the split, red leans toward +off and blue toward -off, so
// coverage differs per channel and outa takes the largest. The glow reads mip levels 3 and 5 of
// uStr, so its mip chain must be rebuilt after the strands are drawn. The last min stops glow from
// pushing colour above alpha.
inline constexpr const char* kCompositeFragmentGLSL = R"GLSL(#version 410 core
//#include common
//#include snoise
//#include stage_off

in vec2 vUV;

//#include picture_uv
uniform sampler2D uStr;
uniform sampler2D uComb;
uniform sampler2D uLight;
uniform vec2 uPx;
uniform float uCombMix;
uniform float uRefr;
uniform float uDrip;
uniform float uDripT;
uniform float uGrade;
uniform float uCaus;
uniform vec3 uCausColor;
uniform float uWrap;
uniform float uChroma;
uniform float uGlow;
uniform float uMix;
uniform int uStrOn;

out vec4 fragColor;

// The effect may build this program without a stage that is off for the frame
// by defining its switch as 0; on its own the text keeps every stage.
// WITH_EFFECT 0 leaves only the untouched input, which is what "Mix" 0 shows.
#ifndef WITH_EFFECT
#define WITH_EFFECT 1
#endif
#ifndef WITH_DRIPS
#define WITH_DRIPS 1
#endif
#ifndef WITH_STRANDS
#define WITH_STRANDS 1
#endif
#ifndef WITH_GLOW
#define WITH_GLOW 1
#endif

// Rainbow split weights per tap (rgb = weight for the R, G, B output channels).
// Each channel's weights sum to 1, so with no offset the strands composite unchanged.
const vec3 kSplitW0 = vec3(0.0, 0.0, 0.5);
const vec3 kSplitW1 = vec3(0.0, 0.25, 0.5);
const vec3 kSplitW2 = vec3(0.25, 0.5, 0.0);
const vec3 kSplitW3 = vec3(0.5, 0.25, 0.0);
const vec3 kSplitW4 = vec3(0.25, 0.0, 0.0);

void main() {
    vec2 uv = vUV;

    // Orig: the untouched input, kept for the final mix.
    vec4 orig = texture(uIn, pictureUV(uv));
#if !WITH_EFFECT
    fragColor = orig;
    return;
#endif

    // Light: the noise gradient drives refraction; z and w carry caustics and wrap glints.
    vec4 lf = texture(uLight, uv);
    vec2 g = lf.xy;

    // Refraction: bend the input through the gradient.
    vec2 ruv = clamp(uv + g * uRefr * 0.0035, 0.0, 1.0);
    vec4 src = texture(uIn, pictureUV(ruv));

    // Comb mix: the combed picture replaces part of the refracted one, bent a little less.
    if (uCombMix > kStageOff) {
        vec4 cb = texture(uComb, clamp(uv + g * uRefr * 0.002, 0.0, 1.0));
        src = mix(src, cb, uCombMix);
    }

#if WITH_DRIPS
    // Drips: a sparse set of two-pixel columns, each with its own swinging length.
    // The high power keeps most columns dry.
    float col = floor(uv.x / (uPx.x * 2.0));
    float hc = hash11(col * 0.1237 + 7.0);
    float dl = uDrip * pow(max(hc, 0.0), 9.0) * 0.4 * (0.5 + 0.5 * sin(uDripT + hc * 41.0));
    if (dl > 0.0015) {
        // Drag colours down from above. This branch differs between neighbouring
        // columns, so the lookups take level 0 instead of relying on derivatives.
        // Averaging premultiplied samples darkens over transparent parts instead of
        // cutting holes, while the alpha keeps the larger coverage.
        vec4 acc = src;
        float ws = 1.0;
        for (int i = 1; i <= 6; ++i) {
            float w = 1.0 - float(i) / 7.0;
            vec2 duv = clamp(ruv + vec2(0.0, dl * float(i) / 6.0), 0.0, 1.0);
            acc += textureLod(uIn, pictureUV(duv), 0.0) * w;
            ws += w;
        }
        acc /= ws;
        src = vec4(acc.rgb, max(src.a, acc.a));
    }
#endif

    // Wet grade: more contrast, slightly darker, cool shadows, lifted highlights.
    // L is taken before grading so caustics and glints follow the picture's own brightness.
    vec3 c = unpremul(src).rgb;
    float L = luma(c);
    vec3 gr = (c - 0.5) * 1.2 + 0.47;
    gr = mix(gr, gr * vec3(0.84, 0.97, 1.05), 1.0 - smoothstep(0.0, 0.55, L));
    gr += smoothstep(0.62, 0.95, L) * 0.07;
    c = mix(c, clamp(gr, 0.0, 1.0), uGrade);

    // Caustics: bright parts of the picture catch more of the caustic light.
    if (uCaus > kStageOff) {
        c += uCausColor * lf.z * uCaus * (0.06 + 1.25 * pow(max(L, 0.0), 1.15));
    }

    // Wrap glints: plastic-wrap ridges show on the lit parts only.
    if (uWrap > kStageOff) {
        c += vec3(1.0, 0.99, 0.97) * lf.w * uWrap * smoothstep(0.15, 0.7, L) * 0.8;
    }

    // Base: back to premultiplied with the source coverage.
    vec4 base = vec4(clamp(c, 0.0, 1.0) * src.a, src.a);
    vec4 o = base;

#if WITH_STRANDS
    if (uStrOn == 1) {
        // Strands: five taps along a diagonal, each colour channel weighted toward
        // its own side, give the rainbow fringe.
        vec2 off = vec2(uChroma * 3.4, uChroma * 0.9) * uPx;
        vec4 t0 = texture(uStr, uv - off);
        vec4 t1 = texture(uStr, uv - off * 0.5);
        vec4 t2 = texture(uStr, uv);
        vec4 t3 = texture(uStr, uv + off * 0.5);
        vec4 t4 = texture(uStr, uv + off);
        vec3 sc = t0.rgb * kSplitW0 + t1.rgb * kSplitW1 + t2.rgb * kSplitW2
                + t3.rgb * kSplitW3 + t4.rgb * kSplitW4;
        vec3 sa = t0.a * kSplitW0 + t1.a * kSplitW1 + t2.a * kSplitW2
                + t3.a * kSplitW3 + t4.a * kSplitW4;

        // Premultiplied over, per channel, since each channel has its own coverage.
        vec3 outc = sc + base.rgb * (1.0 - sa);
        float outa = max(max(sa.r, sa.g), sa.b);
        outa = outa + base.a * (1.0 - outa);

        // Glow: precomputed coarse mip levels stand in for a blur.
#if WITH_GLOW
        if (uGlow > kStageOff) {
            vec4 gl = textureLod(uStr, uv, 3.0) * 0.55 + textureLod(uStr, uv, 5.0) * 0.45;
            outc += gl.rgb * uGlow * 0.9;
            outa = max(outa, min(1.0, gl.a * uGlow * 0.9));
        }
#endif

        // Keep the colour a valid premultiplied colour.
        o = vec4(min(outc, vec3(outa)), outa);
    }
#endif

    // Final mix with the untouched input.
    fragColor = mix(orig, o, uMix);
}
)GLSL";
}  // namespace silkrun
