#pragma once
// Shared GLSL vertex stage: one triangle that covers the viewport, built from gl_VertexID alone.
namespace fx {
inline constexpr const char* kFullscreenVertexGLSL = R"GLSL(#version 410 core
out vec2 vUV;

void main() {
    // Vertices 0, 1, 2 land at (0, 0), (2, 0), (0, 2): the triangle overhangs the viewport,
    // so the visible part spans uv 0..1 with no diagonal seam.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(2.0 * p.x - 1.0, 2.0 * p.y - 1.0, 0.0, 1.0);
}
)GLSL";
}  // namespace fx
