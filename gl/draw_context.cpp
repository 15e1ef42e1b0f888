/*
 * Binds what an effect's passes draw with and undoes it at the end of the frame. BeginFrame
 * records the host's framebuffer, which BindOutput and EndFrame bind again, and BindTexture notes
 * the units it touched so that EndFrame knows which to clear. The vertex array must exist before
 * DrawFullscreen and outlives the frames.
 */
#include "gl/draw_context.h"

namespace fx {
namespace {

// A unit's bit in DrawContext::arrayUnits; units beyond its width go untracked.
std::uint32_t ArrayBit(int unit) { return unit >= 0 && unit < 32 ? 1u << unit : 0u; }

}  // namespace

bool DrawContext::CreateVertexArray() {
    if (!vao) glGenVertexArrays(1, &vao);
    return vao != 0;
}

void DrawContext::ReleaseVertexArray() {
    if (vao) glDeleteVertexArrays(1, &vao);
    vao = 0;
}

void DrawContext::BeginFrame(GLuint hostFbo) {
    hostFramebuffer = hostFbo;
    highestUnit = -1;
    blending = false;
}

void DrawContext::BindTexture(int unit, GLuint texture, GLenum target) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(target, texture);
    if (target == GL_TEXTURE_2D_ARRAY) arrayUnits |= ArrayBit(unit);
    if (highestUnit < unit) highestUnit = unit;
}

void DrawContext::BindTarget(const RenderTarget& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, target.color.width, target.color.height);
}

void DrawContext::BindOutput(GLint width, GLint height) {
    glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
    glViewport(0, 0, width, height);
}

void DrawContext::DrawFullscreen() {
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void DrawContext::BlendPremultiplied() {
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Colour is added unscaled because it already carries its alpha: 0.3 at alpha 0.5 over 0.8
    // gives 0.3 + 0.5 * 0.8 = 0.7.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    blending = true;
}

void DrawContext::BlendOff() {
    if (blending) glDisable(GL_BLEND);
    blending = false;
}

void DrawContext::EndFrame() {
    // Does not test the flag, since an effect may have enabled blending with a direct GL call.
    glDisable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ZERO);
    blending = false;

    // If units 0 and 3 were used, 3, 2, 1 and 0 are all cleared, gaps included.
    for (GLint unit = highestUnit; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, 0);
        if (arrayUnits & ArrayBit(unit)) glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    }
    arrayUnits = 0;
    glActiveTexture(GL_TEXTURE0);
    highestUnit = -1;

    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
}

}  // namespace fx
