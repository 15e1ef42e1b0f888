#pragma once
// GLSL piece "picture_uv": the host's input texture and the lookup into the
// part of it that holds the picture. Used by every pass that reads the input.
namespace silkrun {
inline constexpr const char* kPictureUVGLSL = R"GLSL(
uniform sampler2D uIn;
uniform vec2 uMaxUV;

// The picture's uv inside the input texture. A host may hand over a texture
// larger than its picture; lookups stop half a texel inside the picture's far
// edges so that linear filtering never blends in what lies beyond them.
vec2 pictureUV(vec2 uv) {
    return min(uv * uMaxUV, uMaxUV - 0.5 / vec2(textureSize(uIn, 0)));
}
)GLSL";
}  // namespace silkrun
