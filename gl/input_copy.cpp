/*
 * Attaches the input texture to a private read framebuffer and blits it into the host's, or clears
 * the host's when that attachment is not readable. The framebuffer is made by the first Draw, kept
 * between frames and deleted by Release, after which another Draw makes a new one.
 */
#include "gl/input_copy.h"

namespace fx {

void InputCopy::Draw(const FrameContext& frame, GLuint hostFbo) {
    if (!fbo_) glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           frame.inputTexture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hostFbo);
    const auto width = static_cast<GLint>(frame.width);
    const auto height = static_cast<GLint>(frame.height);
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        const auto inWidth = static_cast<GLint>(frame.inputWidth);
        const auto inHeight = static_cast<GLint>(frame.inputHeight);
        // Same size: an exact copy; otherwise scaled as the passes sample the input.
        const GLenum filter = inWidth == width && inHeight == height ? GL_NEAREST : GL_LINEAR;
        // A 960x540 input in a 1920x1080 frame is stretched to double size with GL_LINEAR.
        glBlitFramebuffer(0, 0, inWidth, inHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          filter);
    } else {
        glViewport(0, 0, width, height);
        const GLfloat transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glClearBufferfv(GL_COLOR, 0, transparent);
    }
    // The host's texture stays attached to nothing of ours between frames.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    // GL_FRAMEBUFFER sets the read and draw bindings together, so this must follow the detach
    // above, which still needs fbo_ bound for reading.
    glBindFramebuffer(GL_FRAMEBUFFER, hostFbo);
}

void InputCopy::Release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    fbo_ = 0;
}

}  // namespace fx
