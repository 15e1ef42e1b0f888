#pragma once
// GLSL piece "clump": which lock a strand belongs to and that lock's hash. The
// simulation and the strand drawing both read it, so a lock's life and its
// darkness belong to the same strands. Needs "common" (hash11) before it.
namespace silkrun {
inline constexpr const char* kClumpGLSL = R"GLSL(
// Clump: consecutive strand rows share one lock.
float clumpOf(float strand, float clumpSize) {
    return floor(strand / clumpSize);
}

// The lock's own hash, the same in every pass.
float clumpHash(float clump) {
    return hash11(clump * 3.71 + 0.5);
}
)GLSL";
}  // namespace silkrun
