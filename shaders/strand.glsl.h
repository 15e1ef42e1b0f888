/*
 * Draws row s of the simulation texture as instance s, so that texture must be filled before this
 * draw. The vertex stage widens the centre line into a strip in pixels and passes on position
 * across and along it, the tangent and the hashes; the fragment stage trims the edges, picks a
 * colour and lights the ribbon. The twist angle is written out in both stages from the same hash,
 * position along the strand and uTime, so a change to one formula must be made in the other, or
 * the ribbon's width and its shading drift apart. The output colour is premultiplied by alpha.
 */
#pragma once
// Strand ribbon drawing pass: each simulated strand becomes a thin, twisting, shaded ribbon.
namespace silkrun {

inline constexpr const char* kStrandVertexGLSL = R"GLSL(#version 410 core
//#include common
//#include clump

uniform sampler2D uSim;
uniform int uK;
uniform float uAspect;
uniform float uWidthPx;
uniform vec2 uRes;
uniform float uOpacity;
uniform float uTime;
uniform float uClumpSize;

out vec2 vCross;
out vec2 vUV;
out vec2 vRootUV;
out vec2 vTan;
out float vAlpha;
flat out float vHash;
flat out float vClump;

void main()
{
    int s = gl_InstanceID;
    int vid = gl_VertexID;

    vClump = clumpHash(clumpOf(float(s), uClumpSize));

    // Point and side: two vertices per point form the strip.
    int i = vid >> 1;
    float side = ((vid & 1) == 0) ? -1.0 : 1.0;

    vec4 P = texelFetch(uSim, ivec2(i, s), 0);
    vec4 Pa = texelFetch(uSim, ivec2(max(i - 1, 0), s), 0);
    vec4 Pb = texelFetch(uSim, ivec2(min(i + 1, uK - 1), s), 0);
    vec4 R = texelFetch(uSim, ivec2(0, s), 0);

    // To pixels of the strand texture.
    vec2 toPx = vec2(uRes.x / uAspect, uRes.y);
    vec2 a = Pa.xy * toPx;
    vec2 b = Pb.xy * toPx;
    vec2 c = P.xy * toPx;

    // Tangent: central difference, one-sided at the root and the tip.
    vec2 t = b - a;
    float lt = length(t);
    t = (lt > 1e-4) ? t / lt : vec2(0.0, 1.0);
    vec2 n = vec2(-t.y, t.x);

    float tk = float(i) / float(max(uK - 1, 1));

    // Twist: a flat ribbon turning along its length and in time.
    float tw = tk * (5.0 + 9.0 * fract(P.z * 5.3)) + fract(P.z * 17.9) * 6.283
             + uTime * (0.4 + fract(P.z * 5.3));

    // Half-width: per-strand factor, taper toward the tip, breathing of the twist.
    float w = uWidthPx * (0.5 + 1.0 * fract(P.z * 13.7)) * (1.0 - 0.3 * tk * tk)
            * (0.7 + 0.3 * abs(cos(tw)));

    // Thin strands keep a minimum width and pay for it in opacity.
    float wd = max(w, 0.8);
    float alpha = P.w * uOpacity * min(1.0, w / 0.8);

    // Extent with an anti-aliasing margin.
    float ext = wd + 1.2;
    vec2 pos = c + n * side * ext;

    vCross = vec2(side * ext / wd, tk);
    vUV = P.xy / vec2(uAspect, 1.0);
    vRootUV = R.xy / vec2(uAspect, 1.0);
    vTan = t;
    vAlpha = alpha;
    vHash = P.z;
    gl_Position = vec4(pos / uRes * 2.0 - 1.0, 0.0, 1.0);
}
)GLSL";

// vCross.x passes 1 in the margin, so shading uses the clamped cc. With hashes in 0..1, vHash
// moves the dark test by at most 0.15: a clump part of 0.5 and uDark = 0.4 leave the whole lock
// light. Palettes 2 and 3 ignore dark for the base colour, yet it still selects the highlight. The
// picture is unpremultiplied first so that half-transparent texels do not darken strands. H leans
// mostly toward the viewer, so kk falls only from 1 to about 0.21 as the tangent turns into the
// light. The colour is clamped before the multiply, so it never exceeds alpha.
inline constexpr const char* kStrandFragmentGLSL = R"GLSL(#version 410 core
//#include common

//#include picture_uv
uniform int uPalette;
uniform vec3 uCustom;
uniform float uDark;
uniform float uShine;
uniform float uFollowCol;
uniform float uTime;

in vec2 vCross;
in vec2 vUV;
in vec2 vRootUV;
in vec2 vTan;
in float vAlpha;
flat in float vHash;
flat in float vClump;

out vec4 fragColor;

void main()
{
    // Coverage: anti-aliased across the ribbon only, so the ends stay square.
    float c = abs(vCross.x);
    float aa = max(fwidth(vCross.x), 1e-3);
    float cov = 1.0 - smoothstep(1.0 - aa, 1.0 + aa, c);

    if (cov * vAlpha <= 0.002) {
        discard;
    }

    float cc = clamp(vCross.x, -1.0, 1.0);

    // Picture colour from the centre line; explicit level because the lookups follow a discard.
    vec3 imgRoot = unpremul(textureLod(uIn, pictureUV(clamp(vRootUV, 0.0, 1.0)), 0.0)).rgb;
    vec3 imgHere = unpremul(textureLod(uIn, pictureUV(clamp(vUV, 0.0, 1.0)), 0.0)).rgb;
    vec3 img = mix(imgHere, imgRoot, uFollowCol);

    // Dark lock: the clump hash dominates, so dark strands come as whole locks.
    bool dark = fract(vClump * 31.7 + vHash * 0.15) < uDark;

    // Palettes.
    float var = 0.62 + 0.76 * fract(vHash * 7.31);
    vec3 blonde = vec3(0.86, 0.71, 0.53) * var;
    vec3 straw = vec3(0.70, 0.62, 0.53) * (0.75 + 0.35 * fract(vHash * 7.31));
    vec3 base = vec3(0.0);
    if (uPalette == 0) {
        base = dark ? vec3(0.03, 0.025, 0.02) : mix(img * 1.05 + 0.03, straw, 0.6);
    } else if (uPalette == 1) {
        base = dark ? img * 0.22 : img * 1.18 + 0.03;
    } else if (uPalette == 2) {
        base = blonde;
    } else if (uPalette == 3) {
        base = vec3(0.02, 0.02, 0.02) + img * 0.05;
    } else if (uPalette == 4) {
        base = dark ? vec3(0.02, 0.02, 0.02) : blonde;
    } else if (uPalette == 5) {
        base = dark ? vec3(0.09, 0.02, 0.01) : vec3(0.80, 0.36, 0.15) * var;
    } else if (uPalette == 6) {
        base = dark ? vec3(0.12, 0.12, 0.12) : vec3(0.86, 0.89, 0.93) * var;
    } else {
        base = dark ? uCustom * 0.15 : uCustom * var;
    }

    // Ribbon shading: the vertex stage's twist, fine fibres, darker cut edges.
    float h1 = fract(vHash * 5.3);
    float h2 = fract(vHash * 17.9);
    float tw = vCross.y * (5.0 + 9.0 * h1) + h2 * 6.283 + uTime * (0.4 + h1);
    float face = abs(cos(tw));
    float fib = 0.9 + 0.1 * sin(cc * (7.0 + 6.0 * h1) + h2 * 20.0)
                    * sin(vCross.y * (40.0 + 30.0 * h2) + h1 * 9.0);
    float edge = smoothstep(0.6, 0.95, abs(cc));

    // Anisotropic highlight: strongest across the light's direction.
    vec3 H = normalize(vec3(-0.35, 0.55, 0.75) + vec3(0.0, 0.0, 1.0));
    float th = dot(vec3(vTan, 0.0), H);
    float kk = pow(max(sqrt(max(0.0, 1.0 - th * th)), 0.0), 24.0);

    float shade = (0.78 + 0.22 * face) * fib * (1.0 - 0.5 * edge);
    float sheen = pow(max(face, 0.0), 6.0) * (0.15 + 0.25 * kk)
                + pow(max(face, 0.0), 40.0) * kk * 0.9;
    float wetLine = pow(max(0.0, 1.0 - abs(cc)), 6.0) * (0.35 + 0.65 * kk);
    // Black locks get the bright wet line along their middle.
    float h = dark ? wetLine * 0.75 + sheen * 0.3 : sheen * 0.7;
    vec3 col = base * shade + vec3(1.0, 0.98, 0.95) * h * uShine;

    float a = cov * vAlpha;
    fragColor = vec4(clamp(col, 0.0, 1.0) * a, a);
}
)GLSL";

}  // namespace silkrun
