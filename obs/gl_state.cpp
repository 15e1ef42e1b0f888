#include "obs/gl_state.h"

namespace {

constexpr hostgl::Enum kDrawFramebufferBinding = 0x8CA6;
constexpr hostgl::Enum kReadFramebufferBinding = 0x8CAA;

void SetEnabled(const hostgl::Api& gl, hostgl::Enum cap, bool on) {
    if (on) gl.Enable(cap);
    else gl.Disable(cap);
}

hostgl::Enum E(int value) { return static_cast<hostgl::Enum>(value); }
hostgl::Uint U(int value) { return static_cast<hostgl::Uint>(value); }

}  // namespace

const ExtraGL* ExtraCalls(void* (*lookup)(const char*)) {
    static ExtraGL extra;
    static const bool complete = [&] {
        extra.BlendFuncSeparate =
            reinterpret_cast<decltype(extra.BlendFuncSeparate)>(lookup("glBlendFuncSeparate"));
        extra.BlendEquationSeparate = reinterpret_cast<decltype(extra.BlendEquationSeparate)>(
            lookup("glBlendEquationSeparate"));
        extra.CopyImageSubData =
            reinterpret_cast<decltype(extra.CopyImageSubData)>(lookup("glCopyImageSubData"));
        return extra.BlendFuncSeparate && extra.BlendEquationSeparate && extra.CopyImageSubData;
    }();
    return complete ? &extra : nullptr;
}

GLStateSnapshot CaptureGLState(const hostgl::Api& gl) {
    GLStateSnapshot s;
    gl.GetIntegerv(kDrawFramebufferBinding, &s.drawFramebuffer);
    gl.GetIntegerv(kReadFramebufferBinding, &s.readFramebuffer);
    gl.GetIntegerv(hostgl::VIEWPORT, s.viewport);
    gl.GetIntegerv(hostgl::SCISSOR_BOX, s.scissorBox);
    s.scissor = gl.IsEnabled(hostgl::SCISSOR_TEST);
    s.blend = gl.IsEnabled(hostgl::BLEND);
    s.srgb = gl.IsEnabled(hostgl::FRAMEBUFFER_SRGB);
    s.depth = gl.IsEnabled(hostgl::DEPTH_TEST);
    s.stencil = gl.IsEnabled(hostgl::STENCIL_TEST);
    s.cull = gl.IsEnabled(hostgl::CULL_FACE);
    gl.GetIntegerv(hostgl::BLEND_SRC_RGB, &s.blendSrcRgb);
    gl.GetIntegerv(hostgl::BLEND_DST_RGB, &s.blendDstRgb);
    gl.GetIntegerv(hostgl::BLEND_SRC_ALPHA, &s.blendSrcAlpha);
    gl.GetIntegerv(hostgl::BLEND_DST_ALPHA, &s.blendDstAlpha);
    gl.GetIntegerv(hostgl::BLEND_EQUATION_RGB, &s.blendEquationRgb);
    gl.GetIntegerv(hostgl::BLEND_EQUATION_ALPHA, &s.blendEquationAlpha);
    gl.GetBooleanv(hostgl::COLOR_WRITEMASK, s.colourMask);
    gl.GetIntegerv(hostgl::CURRENT_PROGRAM, &s.program);
    gl.GetIntegerv(hostgl::VERTEX_ARRAY_BINDING, &s.vertexArray);
    gl.GetIntegerv(hostgl::ARRAY_BUFFER_BINDING, &s.arrayBuffer);
    gl.GetIntegerv(hostgl::ACTIVE_TEXTURE, &s.activeTexture);
    for (int unit = 0; unit < GLStateSnapshot::kUnits; ++unit) {
        gl.ActiveTexture(hostgl::TEXTURE0 + static_cast<hostgl::Enum>(unit));
        gl.GetIntegerv(hostgl::TEXTURE_BINDING_2D, &s.textures[unit]);
        gl.GetIntegerv(hostgl::SAMPLER_BINDING, &s.samplers[unit]);
    }
    gl.ActiveTexture(E(s.activeTexture));
    gl.GetIntegerv(hostgl::PACK_ALIGNMENT, &s.packAlignment);
    gl.GetIntegerv(hostgl::UNPACK_ALIGNMENT, &s.unpackAlignment);
    return s;
}

void RestoreGLState(const hostgl::Api& gl, const ExtraGL& extra, const GLStateSnapshot& s) {
    gl.BindFramebuffer(hostgl::DRAW_FRAMEBUFFER, U(s.drawFramebuffer));
    gl.BindFramebuffer(hostgl::READ_FRAMEBUFFER, U(s.readFramebuffer));
    gl.Viewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    gl.Scissor(s.scissorBox[0], s.scissorBox[1], s.scissorBox[2], s.scissorBox[3]);
    SetEnabled(gl, hostgl::SCISSOR_TEST, s.scissor);
    SetEnabled(gl, hostgl::BLEND, s.blend);
    SetEnabled(gl, hostgl::FRAMEBUFFER_SRGB, s.srgb);
    SetEnabled(gl, hostgl::DEPTH_TEST, s.depth);
    SetEnabled(gl, hostgl::STENCIL_TEST, s.stencil);
    SetEnabled(gl, hostgl::CULL_FACE, s.cull);
    extra.BlendFuncSeparate(E(s.blendSrcRgb), E(s.blendDstRgb), E(s.blendSrcAlpha),
                            E(s.blendDstAlpha));
    extra.BlendEquationSeparate(E(s.blendEquationRgb), E(s.blendEquationAlpha));
    gl.ColorMask(s.colourMask[0], s.colourMask[1], s.colourMask[2], s.colourMask[3]);
    gl.UseProgram(U(s.program));
    gl.BindVertexArray(U(s.vertexArray));
    gl.BindBuffer(hostgl::ARRAY_BUFFER, U(s.arrayBuffer));
    for (int unit = 0; unit < GLStateSnapshot::kUnits; ++unit) {
        gl.ActiveTexture(hostgl::TEXTURE0 + static_cast<hostgl::Enum>(unit));
        gl.BindTexture(hostgl::TEXTURE_2D, U(s.textures[unit]));
        gl.BindSampler(static_cast<hostgl::Uint>(unit), U(s.samplers[unit]));
    }
    gl.ActiveTexture(E(s.activeTexture));
    gl.PixelStorei(hostgl::PACK_ALIGNMENT, s.packAlignment);
    gl.PixelStorei(hostgl::UNPACK_ALIGNMENT, s.unpackAlignment);
}
