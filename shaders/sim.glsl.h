/*
 * Builds one strand texture per draw, with each fragment working alone and keeping nothing between
 * frames. Clump, life epoch and root come from hashes, an optional search of the picture's alpha
 * can move the root, and a walk along the flow then leads to the fragment's own point. The output
 * holds aspect-space x and y, the strand hash and the fade. Root drift, start direction and each
 * walk step go through flow() and so through gClump. The //#include lines are mere comments to
 * GLSL, so they must be replaced by the library text before compiling, as functions such as hash11
 * and clumpOf come from there.
 */
#pragma once
// Strand simulation pass: every texel regrows its strand from the root along the flow and stores point k of strand s.
namespace silkrun {
// The random inputs use strand, clump, epoch and step, never k; adding k to one would tear strands
// apart. The root jumps when epoch changes, hidden because fade is 0 there; at lp = 0.07 it is
// 0.5. The subject search hashes only clump and epoch, so strands of a clump in the same epoch
// agree on a root. It takes the first candidate near the highest hit, not the highest: with
// uArea.w = 1 and best = 0.9, one at 0.8 or above will do. Misses stay at -1 and are refused.
// Point 0 takes no step; the loop bound stops the walk after 64.
inline constexpr const char* kSimFragmentGLSL = R"GLSL(#version 410 core
//#include common
//#include snoise

//#include picture_uv
//#include flow_field
//#include clump

uniform float uLifeT;
uniform float uLife;
uniform int uK;
uniform float uSeg;
uniform float uTurn;
uniform float uWave;
uniform int uFollow;
uniform float uClumpVar;
uniform float uClumpSize;

out vec4 fragColor;

// Per-clump shift of the flow in time and, for the first octave, in space.
// Set once per fragment before the first flow() call.
float gClump = 0.0;

// Velocity at aspect-space point p and flow time t, as seen by the current clump.
// With gClump = 0 this is the same field the flow field pass renders.
vec2 flow(vec2 p, float t)
{
    vec2 noise = vec2(0.0);
    return flowVelocity(p, t, gClump, noise);
}

// Counter-clockwise rotation in the y-up frame.
vec2 rotate2(vec2 v, float a)
{
    float c = cos(a);
    float s = sin(a);
    return vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

void main()
{
    // Indices: column is the point along the strand, row the strand.
    int k = int(gl_FragCoord.x);
    float fs = floor(gl_FragCoord.y);

    // Strand hash, stable over every epoch.
    float h0 = hash11(fs * 1.618 + 0.37);

    float cid = clumpOf(fs, uClumpSize);
    float hc = clumpHash(cid);

    // Life: each clump runs its own phase, strands lag slightly within it.
    float lt = uLifeT * uLife + hc + 0.08 * h0;
    float epoch = floor(lt);
    float lp = fract(lt);

    // Fade in over the first 14 % of the life, out over the last 20 %.
    float fade = smoothstep(0.0, 0.14, lp) * (1.0 - smoothstep(0.8, 1.0, lp));

    // Clump flow offset.
    gClump = (hc - 0.5) * uClumpVar;

    // Clump root: anywhere in the area rectangle, new for each epoch.
    vec2 croot = uArea.xy + (hash22(vec2(cid, epoch) * 0.731 + 11.3) - 0.5) * uArea.zw;

    // Subject search: find the top of the keyed subject in a few columns and
    // root the clump on the head rather than on the shoulders.
    if (uFollow == 1) {
        float top = clamp(uArea.y + 0.5 * uArea.w, 0.0, 1.0);
        float bot = clamp(uArea.y - 0.5 * uArea.w, 0.0, 1.0);
        float best = -1.0;
        float candX[10] = float[10](0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
        float candTop[10] = float[10](-1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0);
        float candH[10] = float[10](0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
        for (int i = 0; i < 10; ++i) {
            vec2 h = hash22(vec2(cid + float(i) * 113.0, epoch) * 0.917 + 3.1);
            float x = clamp(uArea.x + (h.x - 0.5) * uArea.z, 0.0, 1.0);
            float yTop = -1.0;
            for (int j = 0; j < 14; ++j) {
                float y = mix(top, bot, float(j) / 13.0);
                // The scan stops at different rows in neighbouring fragments,
                // so the level of detail must be explicit.
                float a = textureLod(uIn, pictureUV(vec2(x, y)), 0.0).a;
                if (a > 0.5) {
                    yTop = y;
                    break;
                }
            }
            candX[i] = x;
            candTop[i] = yTop;
            candH[i] = h.y;
            best = max(best, yTop);
        }

        float limit = best - 0.1 * max(uArea.w, 0.2);
        bool found = false;
        for (int i = 0; i < 10; ++i) {
            if (candTop[i] >= 0.0 && candTop[i] >= limit) {
                // Subject already at the top of the area (full frame or close-up):
                // spread the roots down its upper part; otherwise stay on the head.
                float dmax = (candTop[i] >= top - 0.03) ? max(0.12, 0.55 * uArea.w) : 0.12;
                croot = vec2(candX[i], candTop[i] - candH[i] * candH[i] * dmax);
                found = true;
                break;
            }
        }
        // No subject in reach: the whole clump stays hidden this epoch.
        if (!found) {
            fade = 0.0;
        }
    }

    // Strand root: scatter around the clump root, wider for bigger clumps.
    vec2 root = croot + (hash22(vec2(fs, epoch) * 0.917 + 5.7) - 0.5)
                        * vec2(0.06, 0.05) * (0.3 + uClumpSize / 16.0);
    vec2 p = vec2(root.x * uAspect, root.y);

    // Root drift along a slower flow as the lock ages.
    p += flow(p, uTime * 0.3) * 0.025 * lp;

    // Start direction along the flow, fanned out per strand.
    vec2 v0 = flow(p, uTime);
    float lv0 = length(v0);
    vec2 dir = (lv0 > 1e-5) ? v0 / lv0 : -uDown;
    float ang = (hash11(fs * 9.77 + epoch) - 0.5) * 0.9;
    dir = rotate2(dir, ang);

    // Step length varies per strand and epoch.
    float seg = uSeg * (0.6 + 0.8 * hash11(fs * 7.13 + epoch * 3.1));

    // Walk: the same deterministic steps for every point of the strand, so
    // point k repeats exactly the first k steps of every later point.
    for (int i = 0; i < 64; ++i) {
        if (i >= k) break;
        vec2 v = flow(p, uTime);
        float lv = length(v);
        vec2 nd = (lv > 1e-5) ? v / lv : dir;
        // The tiny x offset keeps the blend from vanishing when dir and nd are opposite.
        dir = normalize(mix(dir, nd, uTurn) + vec2(1e-6, 0.0));

        // Kink: now and then an angular bend, like wet straw.
        float kh = hash11(fs * 3.17 + float(i) * 7.31 + epoch * 1.9);
        if (kh < 0.07) {
            float ka = (hash11(kh * 91.7 + fs) - 0.5) * 1.1;
            dir = rotate2(dir, ka);
        }

        p += dir * seg;
    }

    // Wave: a sideways sway that grows toward the tip.
    float tk = float(k) / float(max(uK - 1, 1));
    p += vec2(-dir.y, dir.x) * uWave * 0.012 * sin(tk * 9.0 + h0 * 6.283 + uTime * 1.7) * tk;

    fragColor = vec4(p, h0, fade);
}
)GLSL";
}  // namespace silkrun
