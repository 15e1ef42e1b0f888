/*
 * Pairs a colour texture with a framebuffer and hands out only complete, cleared pairs. Ensure is
 * the per-frame entry and falls through to Create when the existing pair does not match; Create
 * drops the old pair first, so a failure leaves the target empty, with fbo 0.
 */
#include "gl/render_target.h"

namespace fx {

bool RenderTarget::Create(GLint width, GLint height, GLenum internalFormat, GLenum filter,
                          GLenum wrap) {
    Release();
    if (width <= 0 || height <= 0) return false;
    if (!color.Create(width, height, internalFormat, filter, wrap)) {
        // A failed texture Create may still hold a GL texture, so it is released here.
        color.Release();
        return false;
    }

    GLint savedFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFramebuffer);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color.id, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Rebinding comes before Release because deleting a bound framebuffer would leave binding
        // 0 instead of the caller's.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer));
        Release();
        return false;
    }
    // A new target starts transparent black all over, whatever scissor the
    // caller has set for its own draws.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor) glDisable(GL_SCISSOR_TEST);
    const GLfloat transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glClearBufferfv(GL_COLOR, 0, transparent);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer));
    return true;
}

TargetState RenderTarget::Ensure(GLint width, GLint height, GLenum internalFormat,
                                 GLenum filter, GLenum wrap) {
    // Filter and wrap are not compared: a call that changes only those keeps the old texture with
    // its old parameters.
    if (usable() && width == color.width && height == color.height &&
        internalFormat == color.internalFormat)
        return TargetState::kKept;
    return Create(width, height, internalFormat, filter, wrap) ? TargetState::kRemade
                                                              : TargetState::kUnusable;
}

void RenderTarget::Release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    fbo = 0;
    color.Release();
}

}  // namespace fx
