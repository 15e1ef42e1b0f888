/*
 * Saves, resets and restores the GL state around an effect's drawing. The order is CaptureGLState,
 * ApplyFFGLDefaults, the effect, then RestoreGLState with the same snapshot, all with the same
 * context current. The three functions cover matching state: whatever the defaults change, the
 * snapshot must hold and the restore must put back, so a new item belongs in all three. Only the
 * first kUnits texture units are covered, and on those only the 2D texture and the sampler.
 */
#include "obs/gl_state.h"

namespace {

constexpr hostgl::Enum kDrawFramebufferBinding = 0x8CA6;
constexpr hostgl::Enum kReadFramebufferBinding = 0x8CAA;
// The two buffer targets are for binding; the two names ending in Binding are for querying what is
// bound. GL does not accept one in place of the other.
constexpr hostgl::Enum kPixelPackBuffer = 0x88EB;
constexpr hostgl::Enum kPixelUnpackBuffer = 0x88EC;
constexpr hostgl::Enum kPixelPackBufferBinding = 0x88ED;
constexpr hostgl::Enum kPixelUnpackBufferBinding = 0x88EF;

void SetEnabled(const hostgl::Api& gl, hostgl::Enum cap, bool on) {
    if (on) gl.Enable(cap);
    else gl.Disable(cap);
}

// GL's integer queries return signed ints, while its calls take unsigned enums and object names;
// these two convert back.
hostgl::Enum E(int value) { return static_cast<hostgl::Enum>(value); }
hostgl::Uint U(int value) { return static_cast<hostgl::Uint>(value); }

}  // namespace

// Lookup runs once, with the function given on the first call; later arguments are ignored. The
// outcome is kept either way, so a missing call yields null for the rest of the process.
const ExtraGL* ExtraCalls(void* (*lookup)(const char*)) {
    static ExtraGL extra;
    static const bool complete = [&] {
        extra.BlendFuncSeparate =
            reinterpret_cast<decltype(extra.BlendFuncSeparate)>(lookup("glBlendFuncSeparate"));
        extra.BlendEquationSeparate = reinterpret_cast<decltype(extra.BlendEquationSeparate)>(
            lookup("glBlendEquationSeparate"));
        return extra.BlendFuncSeparate && extra.BlendEquationSeparate;
    }();
    return complete ? &extra : nullptr;
}

// Leaves the context as it found it: the one thing it changes is the active texture unit, which it
// puts back after the loop.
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
    // Must be read before the loop, which switches units. Texture and sampler queries answer for
    // the active unit, so each unit has to be selected in turn.
    gl.GetIntegerv(hostgl::ACTIVE_TEXTURE, &s.activeTexture);
    for (int unit = 0; unit < GLStateSnapshot::kUnits; ++unit) {
        gl.ActiveTexture(hostgl::TEXTURE0 + static_cast<hostgl::Enum>(unit));
        gl.GetIntegerv(hostgl::TEXTURE_BINDING_2D, &s.textures[unit]);
        gl.GetIntegerv(hostgl::SAMPLER_BINDING, &s.samplers[unit]);
    }
    gl.ActiveTexture(E(s.activeTexture));
    gl.GetIntegerv(hostgl::PACK_ALIGNMENT, &s.packAlignment);
    gl.GetIntegerv(hostgl::UNPACK_ALIGNMENT, &s.unpackAlignment);
    gl.GetIntegerv(kPixelPackBufferBinding, &s.packBuffer);
    gl.GetIntegerv(kPixelUnpackBufferBinding, &s.unpackBuffer);
    return s;
}

void RestoreGLState(const hostgl::Api& gl, const ExtraGL& extra, const GLStateSnapshot& s) {
    // Draw and read framebuffers are restored separately because they may differ, while
    // ApplyFFGLDefaults binds one framebuffer to both.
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
    // Colour and alpha factors are set apart, since the plain blend call would force one pair on
    // both.
    extra.BlendFuncSeparate(E(s.blendSrcRgb), E(s.blendDstRgb), E(s.blendSrcAlpha),
                            E(s.blendDstAlpha));
    extra.BlendEquationSeparate(E(s.blendEquationRgb), E(s.blendEquationAlpha));
    gl.ColorMask(s.colourMask[0], s.colourMask[1], s.colourMask[2], s.colourMask[3]);
    gl.UseProgram(U(s.program));
    gl.BindVertexArray(U(s.vertexArray));
    // The array buffer binding is not part of the vertex array object, so binding the vertex array
    // does not bring it back.
    gl.BindBuffer(hostgl::ARRAY_BUFFER, U(s.arrayBuffer));
    for (int unit = 0; unit < GLStateSnapshot::kUnits; ++unit) {
        gl.ActiveTexture(hostgl::TEXTURE0 + static_cast<hostgl::Enum>(unit));
        gl.BindTexture(hostgl::TEXTURE_2D, U(s.textures[unit]));
        // Samplers are bound by plain unit number, 0 to 7, not by the TEXTURE0-based enum that
        // ActiveTexture takes.
        gl.BindSampler(static_cast<hostgl::Uint>(unit), U(s.samplers[unit]));
    }
    // Comes after the loop, which leaves the last unit active.
    gl.ActiveTexture(E(s.activeTexture));
    gl.PixelStorei(hostgl::PACK_ALIGNMENT, s.packAlignment);
    gl.PixelStorei(hostgl::UNPACK_ALIGNMENT, s.unpackAlignment);
    gl.BindBuffer(kPixelPackBuffer, U(s.packBuffer));
    gl.BindBuffer(kPixelUnpackBuffer, U(s.unpackBuffer));
}

// Overwrites state without saving it, so the snapshot must be taken first. The scissor box is left
// alone, as the test itself is off.
void ApplyFFGLDefaults(const hostgl::Api& gl, const ExtraGL& extra, unsigned framebuffer,
                       int width, int height) {
    gl.BindFramebuffer(hostgl::FRAMEBUFFER, framebuffer);
    gl.Viewport(0, 0, width, height);
    gl.Disable(hostgl::SCISSOR_TEST);
    gl.Disable(hostgl::BLEND);
    // Blending is off, but an effect that only enables it gets source times one plus destination
    // times zero, which simply replaces the pixel.
    extra.BlendFuncSeparate(hostgl::ONE, hostgl::ZERO, hostgl::ONE, hostgl::ZERO);
    extra.BlendEquationSeparate(hostgl::FUNC_ADD, hostgl::FUNC_ADD);
    gl.Disable(hostgl::FRAMEBUFFER_SRGB);
    gl.Disable(hostgl::DEPTH_TEST);
    gl.Disable(hostgl::STENCIL_TEST);
    gl.Disable(hostgl::CULL_FACE);
    gl.ColorMask(1, 1, 1, 1);
    gl.UseProgram(0);
    gl.BindVertexArray(0);
    gl.BindBuffer(hostgl::ARRAY_BUFFER, 0);
    // A bound unpack buffer would turn the effect's texture uploads into reads
    // from OBS's buffer.
    gl.BindBuffer(kPixelPackBuffer, 0);
    gl.BindBuffer(kPixelUnpackBuffer, 0);
    // Counts down so that unit 0 is the active one at the end, without a further call.
    for (int unit = GLStateSnapshot::kUnits - 1; unit >= 0; --unit) {
        gl.ActiveTexture(hostgl::TEXTURE0 + static_cast<hostgl::Enum>(unit));
        gl.BindTexture(hostgl::TEXTURE_2D, 0);
        gl.BindSampler(static_cast<hostgl::Uint>(unit), 0);
    }
    gl.PixelStorei(hostgl::PACK_ALIGNMENT, 4);
    gl.PixelStorei(hostgl::UNPACK_ALIGNMENT, 4);
    // An effect checks its own object creation with glGetError: an error OBS
    // left unread would read as the effect's failure. GL keeps at most one
    // flag per error kind, so a few reads empty the queue.
    for (int i = 0; i < 8 && gl.GetError() != hostgl::NO_ERROR; ++i) {
    }
}
