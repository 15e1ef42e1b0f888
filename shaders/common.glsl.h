/*
 * Supplies the functions that fragment texts pull in through their "common" include marker. The
 * functions build on each other: hashes feed the noises, gnoise feeds fbm, and fbm feeds curl2, so
 * changing a hash constant changes the patterns built on it. GLSL wants a function declared before
 * it is called, so this order has to stay, with luma and unpremul ahead of matteOf. Nothing here
 * reads a uniform or keeps state, so equal arguments give equal results across passes. There is no
 * #version line, because that belongs at the top of the including shader.
 */
#pragma once
// Shared GLSL library text: hashes, noise, fractal sums, colour and alpha helpers, subject matte.
namespace fx {
// fbm's weights halve from 0.5, so three octaves add up to 0.875; oct above 8 acts as 8, and 0 or
// less returns 0. The 1e-10 terms in rgb2hsv keep greys and black from dividing by zero. matteOf
// keys on unpremultiplied colour, then multiplies by alpha; mode 5 returns 1 even on empty pixels.
// Its k keeps the smoothstep edges apart when soft is 0, as equal edges are undefined. Green (0.2,
// 0.8, 0.3) exceeds its brighter rival by 0.5, so in mode 3 thr 0.2 and soft 0.2 give matte 0, and
// despill lowers green to 0.3.
inline constexpr const char* kCommonGLSL = R"GLSL(
// ---- Qim FX common GLSL ----
const float PI = 3.14159265359;

// Hashes: cheap arithmetic hashes that need no lookup texture; every result lies in [0, 1).
float hash11(float p) {
    float q = fract(0.1031 * p);
    q = q * (q + 33.33);
    q = q * (q + q);
    return fract(q);
}

float hash12(vec2 p) {
    vec3 t = fract(vec3(p.x, p.y, p.x) * 0.1031);
    t = t + dot(t, t.yzx + 33.33);
    return fract((t.x + t.y) * t.z);
}

vec2 hash22(vec2 p) {
    vec3 t = fract(vec3(p.x, p.y, p.x) * vec3(0.1031, 0.1030, 0.0973));
    t = t + dot(t, t.yzx + 33.33);
    return vec2(fract((t.x + t.y) * t.z), fract((t.x + t.z) * t.y));
}

vec3 hash32(vec2 p) {
    vec3 t = fract(vec3(p.x, p.y, p.x) * vec3(0.1031, 0.1030, 0.0973));
    t = t + dot(t, t.yxz + 33.33);
    return vec3(fract((t.x + t.y) * t.z), fract((t.x + t.z) * t.y), fract((t.y + t.z) * t.x));
}

float hash13(vec3 p) {
    vec3 t = fract(p * 0.1031);
    t = t + dot(t, t.zyx + 31.32);
    return fract((t.x + t.y) * t.z);
}

// Value noise: hashed lattice values blended with a cubic fade so the result has no creases.
float vnoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float c00 = hash12(i);
    float c10 = hash12(i + vec2(1.0, 0.0));
    float c01 = hash12(i + vec2(0.0, 1.0));
    float c11 = hash12(i + vec2(1.0, 1.0));
    return mix(mix(c00, c10, u.x), mix(c01, c11, u.x), u.y);
}

float vnoise3(vec3 p) {
    vec3 i = floor(p);
    vec3 f = fract(p);
    vec3 u = f * f * (3.0 - 2.0 * f);
    float a = mix(mix(hash13(i + vec3(0.0, 0.0, 0.0)), hash13(i + vec3(1.0, 0.0, 0.0)), u.x),
                  mix(hash13(i + vec3(0.0, 1.0, 0.0)), hash13(i + vec3(1.0, 1.0, 0.0)), u.x), u.y);
    float b = mix(mix(hash13(i + vec3(0.0, 0.0, 1.0)), hash13(i + vec3(1.0, 0.0, 1.0)), u.x),
                  mix(hash13(i + vec3(0.0, 1.0, 1.0)), hash13(i + vec3(1.0, 1.0, 1.0)), u.x), u.y);
    return mix(a, b, u.z);
}

// Gradient noise: random slopes at the lattice points and a quintic fade, scaled to about -1..1.
float gnoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * f * (f * (6.0 * f - 15.0) + 10.0);
    float d00 = dot(2.0 * hash22(i) - 1.0, f);
    float d10 = dot(2.0 * hash22(i + vec2(1.0, 0.0)) - 1.0, f - vec2(1.0, 0.0));
    float d01 = dot(2.0 * hash22(i + vec2(0.0, 1.0)) - 1.0, f - vec2(0.0, 1.0));
    float d11 = dot(2.0 * hash22(i + vec2(1.0, 1.0)) - 1.0, f - vec2(1.0, 1.0));
    return 1.4 * mix(mix(d00, d10, u.x), mix(d01, d11, u.x), u.y);
}

// Fractal sums: the loop has a constant bound so every driver can unroll it; oct only cuts it short.
float fbm(vec2 p, int oct) {
    float s = 0.0;
    float a = 0.5;
    for (int k = 0; k < 8; ++k) {
        if (k >= oct) {
            break;
        }
        s = s + a * gnoise(p);
        p = 2.03 * p + vec2(17.1, 9.2);
        a = a * 0.5;
    }
    return s;
}

float fbm3(vec3 p, int oct) {
    float s = 0.0;
    float a = 0.5;
    for (int k = 0; k < 8; ++k) {
        if (k >= oct) {
            break;
        }
        s = s + a * (2.0 * vnoise3(p) - 1.0);
        p = 2.02 * p + vec3(11.3, 5.7, 3.1);
        a = a * 0.5;
    }
    return s;
}

// Curl field: the fbm slope turned by a right angle, so the flow has no sources or sinks.
vec2 curl2(vec2 p, float t) {
    const float e = 0.05;
    float fUp = fbm(p + vec2(0.0, e) + t, 3);
    float fDown = fbm(p - vec2(0.0, e) + t, 3);
    float fRight = fbm(p + vec2(e, 0.0) + t, 3);
    float fLeft = fbm(p - vec2(e, 0.0) + t, 3);
    return vec2(fUp - fDown, -(fRight - fLeft)) / (2.0 * e);
}

// Colour conversions.
float luma(vec3 c) {
    return dot(c, vec3(0.2126, 0.7152, 0.0722));
}

vec3 rgb2hsv(vec3 rgb) {
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 P = mix(vec4(rgb.b, rgb.g, K.w, K.z), vec4(rgb.g, rgb.b, K.x, K.y), step(rgb.b, rgb.g));
    vec4 Q = mix(vec4(P.x, P.y, P.w, rgb.r), vec4(rgb.r, P.y, P.z, P.x), step(P.x, rgb.r));
    float d = Q.x - min(Q.w, Q.y);
    return vec3(abs(Q.z + (Q.w - Q.y) / (6.0 * d + 1e-10)), d / (Q.x + 1e-10), Q.x);
}

vec3 hsv2rgb(vec3 hsv) {
    vec3 P = abs(fract(hsv.x + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return hsv.z * mix(vec3(1.0), clamp(P - 1.0, 0.0, 1.0), hsv.y);
}

// Premultiplied alpha: nearly transparent pixels unpremultiply to zero rather than dividing by a tiny alpha.
vec4 unpremul(vec4 c) {
    return c.a > 1e-5 ? vec4(c.rgb / c.a, c.a) : vec4(0.0);
}

vec4 premul(vec4 c) {
    float a = clamp(c.a, 0.0, 1.0);
    return vec4(clamp(c.rgb, 0.0, 1.0) * a, a);
}

vec4 over(vec4 a, vec4 b) {
    return a + b * (1.0 - a.a);
}

float median3(vec3 v) {
    return max(min(v.r, v.g), min(max(v.r, v.g), v.b));
}

vec3 screenBlend(vec3 a, vec3 b) {
    return 1.0 - (1.0 - a) * (1.0 - b);
}

// Subject matte: 0 input alpha, 1 bright subject, 2 dark subject, 3 green screen, 4 blue screen,
// 5 whole picture. Unknown modes fall back to input alpha.
float matteOf(vec4 pm, int mode, float thr, float soft) {
    if (mode == 5) {
        return 1.0;
    }
    vec4 c = unpremul(pm);
    const float k = 1e-4;
    float m = 1.0;
    if (mode == 1) {
        m = smoothstep(thr - soft, thr + soft + k, luma(c.rgb));
    } else if (mode == 2) {
        m = 1.0 - smoothstep(thr - soft, thr + soft + k, luma(c.rgb));
    } else if (mode == 3) {
        m = 1.0 - smoothstep(thr, thr + soft + k, c.g - max(c.r, c.b));
    } else if (mode == 4) {
        m = 1.0 - smoothstep(thr, thr + soft + k, c.b - max(c.r, c.g));
    }
    return m * c.a;
}

// Spill removal: the keyed channel may not exceed the brighter of the other two.
vec3 despill(vec3 c, int mode) {
    if (mode == 3) {
        c.g = min(c.g, max(c.r, c.b));
    } else if (mode == 4) {
        c.b = min(c.b, max(c.r, c.g));
    }
    return c;
}
// ---- end common ----
)GLSL";
}  // namespace fx
