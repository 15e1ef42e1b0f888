/*
 * Noise averaged along the flow line through a pixel gives a fine streak value, sv, and a coarse
 * one, cv. cv wobbles the stream-function bands that cut the picture into ribbons, and hashes of a
 * ribbon's id set its slide, tone and edges. The slid position is then smeared along the same flow
 * and shaded with sv. Direction, speed and stream function come from the flow texture, so the flow
 * pass has to fill it first. The include markers must be replaced before compiling, since hash11,
 * unpremul, uIn and pictureUV come from the pieces they name.
 */
#pragma once
// Comb pass fragment stage: combs the picture along the flow field into wet strips.
namespace silkrun {
// The streak walk takes nine steps each way with weights 0.9 down to 0.1, so ws ends at 10 with
// the centre sample; the smear's weights end at 5 over 0.08 of that length. slide stays between
// half of hb squared and hb squared, so a ribbon with hb 0.5 moves 0.125 to 0.25 of uDisp before
// the streak jitter. uU must match the pull left out of psi, or the ribbons no longer follow the
// flow. fw is measured on band, not fb, because fract jumps at ribbon borders and its derivative
// would spike there.
inline constexpr const char* kCombFragmentGLSL = R"GLSL(#version 410 core
//#include common

in vec2 vUV;

//#include picture_uv
uniform sampler2D uFlow;
uniform sampler2D uNoise;
uniform float uAspect;
uniform float uLen;
uniform vec2 uNoiseScale;
uniform vec2 uNoiseOff;
uniform float uStreak;
uniform float uShine;
uniform float uDisp;
uniform float uBands;
uniform float uTime;
uniform float uEdge;
uniform vec2 uU;

out vec4 fragColor;

// Slide and smear samples stay inside the picture, which may fill only part of the input texture.
vec4 img(vec2 uv) {
    return texture(uIn, pictureUV(clamp(uv, 0.0, 1.0)));
}

// The flow stores an aspect-space unit direction; squeeze x back to get a uv displacement.
// The flow texture clamps to its edge, so walks that leave the picture keep the border direction.
vec2 fdir(vec2 p) {
    vec2 f = texture(uFlow, p).xy;
    return vec2(f.x / uAspect, f.y);
}

void main() {
    vec2 uv = vUV;

    // Streak fields: integrate noise along the flow line through the pixel, so the
    // value is coherent along a strand and random across it. The coarse field gives
    // ribbon-sized features, the fine field single hairs.
    const int N = 9;
    float stp = uLen / float(N);
    vec2 sc = uNoiseScale * 0.22;
    float cAcc = texture(uNoise, uv * sc + uNoiseOff).r;
    float fAcc = texture(uNoise, uv * uNoiseScale + uNoiseOff * 1.7).r;
    float ws = 1.0;
    for (int side = 0; side < 2; ++side) {
        float sgn = (side == 0) ? 1.0 : -1.0;
        vec2 p = uv;
        for (int i = 1; i <= N; ++i) {
            p += sgn * fdir(p) * stp;
            float w = 1.0 - float(i) / 10.0;
            cAcc += texture(uNoise, p * sc + uNoiseOff).r * w;
            fAcc += texture(uNoise, p * uNoiseScale + uNoiseOff * 1.7).r * w;
            ws += w;
        }
    }
    float sv = clamp((fAcc / ws - 0.5) * 3.4 * uStreak + 0.5, 0.0, 1.0);
    float cv = cAcc / ws - 0.5;

    // Ribbons: bands of the stream function are streamtubes. The flow texture leaves
    // out the linear uniform-flow term, so it is added back here in aspect space.
    vec4 fl = texture(uFlow, uv);
    float psi = fl.a + uU.x * uv.y - uU.y * uv.x * uAspect;
    float band = psi * uBands + cv * 2.4;
    float id = floor(band);
    float fb = fract(band);

    // Each ribbon slides the picture down the flow by its own swinging amount.
    float hb = hash11(id * 7.31 + 0.7);
    float rate = 0.4 + 0.5 * hash11(id * 3.7 + 2.0);
    float slide = hb * hb * (0.75 + 0.25 * sin(uTime * rate + hb * 6.283));

    // Fetch from upstream so the content moves downstream; the fine streaks jitter it along the flow.
    vec2 d0 = fdir(uv);
    vec2 q = uv - d0 * slide * uDisp + d0 * (sv - 0.5) * uDisp * 0.25;

    // Smear: a short weighted average of the picture along the flow around q.
    const int M = 4;
    float st2 = uLen * 0.08 / float(M);
    vec4 acc = img(q);
    float w2 = 1.0;
    for (int side = 0; side < 2; ++side) {
        float sgn = (side == 0) ? 1.0 : -1.0;
        vec2 p = q;
        for (int i = 1; i <= M; ++i) {
            p += sgn * fdir(p) * st2;
            float w = 1.0 - float(i) / 5.0;
            acc += img(p) * w;
            w2 += w;
        }
    }
    vec4 col = acc / w2;
    vec3 c = unpremul(col).rgb;

    // Ribbon edges: only where the flow is fast and the bands are several pixels wide,
    // otherwise the lines would alias into noise.
    float fw = max(fwidth(band), 1e-4);
    float edge = uEdge * smoothstep(0.25, 0.8, fl.b) * (1.0 - smoothstep(0.25, 0.6, fw));
    float h2 = hash11(id * 13.17 + 5.3);

    // A dark gap at the start of some ribbons, a wet rim at the end of others; a few get neither.
    float gap = 0.0;
    if (h2 <= 0.55) {
        gap = (1.0 - smoothstep(0.0, fw * 1.6, fb)) * edge;
    }
    float rim = 0.0;
    if (h2 >= 0.6) {
        rim = smoothstep(1.0 - fw * 2.5, 1.0, fb) * edge * smoothstep(0.4, 0.75, sv);
    }

    // Shading: the fine streaks modulate brightness, each ribbon gets its own tone,
    // and bright streaks and rims catch a highlight.
    float shade = mix(0.78, 1.12, sv) * (0.9 + 0.2 * hb);
    float hl = pow(max(sv, 0.0), 8.0) * 0.45 + rim * 0.7;
    c = c * shade * (1.0 - 0.8 * gap) + hl * uShine;

    // Output premultiplied by the smeared alpha, so transparent areas stay empty, highlights included.
    fragColor = vec4(clamp(c, 0.0, 1.0) * col.a, col.a);
}
)GLSL";
}  // namespace silkrun
