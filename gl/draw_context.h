#pragma once
// Per-instance draw state: the empty vertex array, the host's framebuffer for
// the frame, and the bracket that leaves the GL state clean after each frame.
#include <cstdint>

#include "gl/render_target.h"

namespace fx {

struct DrawContext {
    GLuint vao = 0;
    GLuint hostFramebuffer = 0;
    GLint highestUnit = -1;
    std::uint32_t arrayUnits = 0;
    bool blending = false;

    bool CreateVertexArray();
    void ReleaseVertexArray();

    void BeginFrame(GLuint hostFbo);
    // Binds a texture to unit (0 to 31); the unit stays active.
    void BindTexture(int unit, GLuint texture, GLenum target = GL_TEXTURE_2D);
    // Renders into the target, viewport its full size.
    void BindTarget(const RenderTarget& target);
    // Renders into the host's framebuffer, viewport (0, 0, width, height).
    void BindOutput(GLint width, GLint height);
    void DrawFullscreen();
    // Premultiplied "over".
    void BlendPremultiplied();
    void BlendOff();
    // Puts blending, texture units, program, vertex array and array buffer back
    // to GL defaults and binds the host's framebuffer again.
    void EndFrame();
};

}  // namespace fx
