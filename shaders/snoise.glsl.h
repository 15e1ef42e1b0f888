/*
 * Supplies functions rather than a whole shader: it has no #version and no main, so the text has
 * to be placed inside a shader, below its version line. snoiseg does the work, finding the
 * tetrahedron around a point, hashing its four corners and summing their fading ramps into a value
 * and a gradient together. snoise3 keeps the value, while curlS keeps the gradient and turns its
 * xy part by a right angle, so one evaluation gives a velocity without finite differences. The sn_
 * helpers must stay above snoiseg, since GLSL wants a function declared before its call.
 */
#pragma once
// Shared GLSL library text: 3D simplex noise with analytic gradient, its value-only form and a 2D curl.
namespace fx {
// The largest input to sn_permute is 288 + 288 + 1 = 577, giving (34 * 577 + 10) * 577 = 11325356,
// below the 2^24 up to which floats hold every integer. For x0 = (0.3, 0.2, 0.1), gg is (1, 1, 0),
// so i1 = (1, 0, 0) and i2 = (1, 1, 0): corners are visited along the largest component first. In
// the gradient, 8 is the 4 from m^4 times the 2 from dot(x, x), and the factor 105 must match the
// one in the returned value. curlS yields (dn/dy, -dn/dx), whose divergence cancels because the
// mixed derivatives are equal.
inline constexpr const char* kSnoiseGLSL = R"GLSL(
// Lattice hashing stays below 289 so the permutation polynomial is exact in single precision.
vec3 sn_mod289(vec3 x) {
    return x - floor(x * (1.0 / 289.0)) * 289.0;
}

vec4 sn_mod289(vec4 x) {
    return x - floor(x * (1.0 / 289.0)) * 289.0;
}

vec4 sn_permute(vec4 x) {
    return sn_mod289((34.0 * x + 10.0) * x);
}

// Tangent line of 1/sqrt(r) at r = 0.7: close enough to normalise the lattice gradients, and cheaper.
vec4 sn_tis(vec4 r) {
    return 1.79284291400159 - 0.85373472095314 * r;
}

// Simplex noise value, with its exact gradient with respect to v written into g.
float snoiseg(vec3 v, out vec3 g) {
    // Skew to the simplex grid.
    vec3 i = floor(v + (v.x + v.y + v.z) / 3.0);
    vec3 x0 = v - i + (i.x + i.y + i.z) / 6.0;

    // Order the corners: which simplex of the skewed cube holds x0.
    vec3 gg = step(x0.yzx, x0.xyz);
    vec3 l = 1.0 - gg;
    vec3 i1 = min(gg, l.zxy);
    vec3 i2 = max(gg, l.zxy);

    // Corner offsets.
    vec3 x1 = x0 - i1 + 1.0 / 6.0;
    vec3 x2 = x0 - i2 + 1.0 / 3.0;
    vec3 x3 = x0 - 0.5;

    // Hash the corners.
    i = sn_mod289(i);
    vec4 p = sn_permute(sn_permute(sn_permute(
                 i.z + vec4(0.0, i1.z, i2.z, 1.0))
               + i.y + vec4(0.0, i1.y, i2.y, 1.0))
               + i.x + vec4(0.0, i1.x, i2.x, 1.0));

    // Gradients from a 7 x 7 grid folded onto an octahedron.
    const float q = 0.142857142857;
    vec3 ns = vec3(2.0 * q, 0.5 * q - 1.0, q);
    vec4 j = p - 49.0 * floor(p * q * q);
    vec4 gx = floor(j * q);
    vec4 gy = floor(j - 7.0 * gx);
    vec4 x = gx * ns.x + ns.y;
    vec4 y = gy * ns.x + ns.y;
    vec4 h = 1.0 - abs(x) - abs(y);
    vec4 b0 = vec4(x.x, x.y, y.x, y.y);
    vec4 b1 = vec4(x.z, x.w, y.z, y.w);
    vec4 s0 = 2.0 * floor(b0) + 1.0;
    vec4 s1 = 2.0 * floor(b1) + 1.0;
    vec4 sh = -step(h, vec4(0.0));
    vec4 a0 = b0.xzyw + s0.xzyw * sh.xxyy;
    vec4 a1 = b1.xzyw + s1.xzyw * sh.zzww;
    vec3 p0 = vec3(a0.x, a0.y, h.x);
    vec3 p1 = vec3(a0.z, a0.w, h.y);
    vec3 p2 = vec3(a1.x, a1.y, h.z);
    vec3 p3 = vec3(a1.z, a1.w, h.w);

    // Normalise.
    vec4 nrm = sn_tis(vec4(dot(p0, p0), dot(p1, p1), dot(p2, p2), dot(p3, p3)));
    p0 = p0 * nrm.x;
    p1 = p1 * nrm.y;
    p2 = p2 * nrm.z;
    p3 = p3 * nrm.w;

    // Kernel: squared radius 0.5, so each corner's influence ends before the next simplex.
    vec4 m = max(0.5 - vec4(dot(x0, x0), dot(x1, x1), dot(x2, x2), dot(x3, x3)), 0.0);
    vec4 d = vec4(dot(p0, x0), dot(p1, x1), dot(p2, x2), dot(p3, x3));
    vec4 m2 = m * m;
    vec4 m3 = m2 * m;
    vec4 m4 = m2 * m2;

    // Gradient: derivative of m^4 * d, where m depends on x through 0.5 - dot(x, x).
    vec4 w = m3 * d;
    g = 105.0 * (m4.x * p0 + m4.y * p1 + m4.z * p2 + m4.w * p3
                 - 8.0 * (w.x * x0 + w.y * x1 + w.z * x2 + w.w * x3));

    // Value.
    return 105.0 * dot(m4, d);
}

float snoise3(vec3 v) {
    vec3 g = vec3(0.0);
    return snoiseg(v, g);
}

// Curl of the noise in the xy plane, z being time: a divergence-free flow.
vec2 curlS(vec2 p, float z) {
    vec3 g = vec3(0.0);
    snoiseg(vec3(p.x, p.y, z), g);
    return vec2(g.y, -g.x);
}
)GLSL";
}  // namespace fx
