#include "host/core/gl_state.h"

#include <cstring>

namespace {

using namespace hostgl;

struct Field {
    const char* name;
    const int* values;
    int count;
};

// Every field with the name a report gives it, in the struct's order.
std::vector<Field> Fields(const GLState& s) {
    std::vector<Field> f = {
        {"draw framebuffer", &s.drawFramebuffer, 1},
        {"read framebuffer", &s.readFramebuffer, 1},
        {"viewport", s.viewport, 4},
        {"scissor test", &s.scissor, 1},
        {"scissor box", s.scissorBox, 4},
        {"blending", &s.blend, 1},
        {"blend equation rgb", &s.blendEquationRgb, 1},
        {"blend equation alpha", &s.blendEquationAlpha, 1},
        {"blend src rgb", &s.blendSrcRgb, 1},
        {"blend dst rgb", &s.blendDstRgb, 1},
        {"blend src alpha", &s.blendSrcAlpha, 1},
        {"blend dst alpha", &s.blendDstAlpha, 1},
        {"depth test", &s.depth, 1},
        {"stencil test", &s.stencil, 1},
        {"face culling", &s.cull, 1},
        {"colour mask", s.colourMask, 4},
        {"pack alignment", &s.packAlignment, 1},
        {"unpack alignment", &s.unpackAlignment, 1},
        {"pixel pack buffer", &s.packBuffer, 1},
        {"pixel unpack buffer", &s.unpackBuffer, 1},
        {"framebuffer sRGB", &s.srgb, 1},
        {"program", &s.program, 1},
        {"vertex array", &s.vertexArray, 1},
        {"array buffer", &s.arrayBuffer, 1},
        {"active texture unit", &s.activeTexture, 1},
    };
    static const std::vector<std::string> unitNames = [] {
        std::vector<std::string> names;
        for (int unit = 0; unit < GLState::kUnits; ++unit) {
            const std::string prefix = "unit " + std::to_string(unit) + " ";
            names.push_back(prefix + "2D texture");
            names.push_back(prefix + "2D array texture");
            names.push_back(prefix + "sampler");
        }
        return names;
    }();
    for (int unit = 0; unit < GLState::kUnits; ++unit) {
        f.push_back({unitNames[3 * unit].c_str(), &s.textures[unit], 1});
        f.push_back({unitNames[3 * unit + 1].c_str(), &s.arrayTextures[unit], 1});
        f.push_back({unitNames[3 * unit + 2].c_str(), &s.samplers[unit], 1});
    }
    return f;
}

std::string Text(const int* values, int count) {
    std::string text = "(";
    for (int i = 0; i < count; ++i) text += (i ? ", " : "") + std::to_string(values[i]);
    return text + ")";
}

void SetEnabled(const Api& gl, Enum cap, int on) {
    if (on) gl.Enable(cap);
    else gl.Disable(cap);
}

Enum E(int value) { return static_cast<Enum>(value); }
Uint U(int value) { return static_cast<Uint>(value); }
Enum Unit(int unit) { return TEXTURE0 + static_cast<Enum>(unit); }

}  // namespace

GLState GLState::Capture(const Api& gl) {
    GLState s;
    gl.GetIntegerv(FRAMEBUFFER_BINDING, &s.drawFramebuffer);
    gl.GetIntegerv(READ_FRAMEBUFFER_BINDING, &s.readFramebuffer);
    gl.GetIntegerv(VIEWPORT, s.viewport);
    s.scissor = gl.IsEnabled(SCISSOR_TEST);
    gl.GetIntegerv(SCISSOR_BOX, s.scissorBox);
    s.blend = gl.IsEnabled(BLEND);
    gl.GetIntegerv(BLEND_EQUATION_RGB, &s.blendEquationRgb);
    gl.GetIntegerv(BLEND_EQUATION_ALPHA, &s.blendEquationAlpha);
    gl.GetIntegerv(BLEND_SRC_RGB, &s.blendSrcRgb);
    gl.GetIntegerv(BLEND_DST_RGB, &s.blendDstRgb);
    gl.GetIntegerv(BLEND_SRC_ALPHA, &s.blendSrcAlpha);
    gl.GetIntegerv(BLEND_DST_ALPHA, &s.blendDstAlpha);
    s.depth = gl.IsEnabled(DEPTH_TEST);
    s.stencil = gl.IsEnabled(STENCIL_TEST);
    s.cull = gl.IsEnabled(CULL_FACE);
    Boolean mask[4] = {1, 1, 1, 1};
    gl.GetBooleanv(COLOR_WRITEMASK, mask);
    for (int i = 0; i < 4; ++i) s.colourMask[i] = mask[i];
    gl.GetIntegerv(PACK_ALIGNMENT, &s.packAlignment);
    gl.GetIntegerv(UNPACK_ALIGNMENT, &s.unpackAlignment);
    gl.GetIntegerv(PIXEL_PACK_BUFFER_BINDING, &s.packBuffer);
    gl.GetIntegerv(PIXEL_UNPACK_BUFFER_BINDING, &s.unpackBuffer);
    s.srgb = gl.IsEnabled(FRAMEBUFFER_SRGB);
    gl.GetIntegerv(CURRENT_PROGRAM, &s.program);
    gl.GetIntegerv(VERTEX_ARRAY_BINDING, &s.vertexArray);
    gl.GetIntegerv(ARRAY_BUFFER_BINDING, &s.arrayBuffer);
    gl.GetIntegerv(ACTIVE_TEXTURE, &s.activeTexture);
    for (int unit = 0; unit < kUnits; ++unit) {
        gl.ActiveTexture(Unit(unit));
        gl.GetIntegerv(TEXTURE_BINDING_2D, &s.textures[unit]);
        gl.GetIntegerv(TEXTURE_BINDING_2D_ARRAY, &s.arrayTextures[unit]);
        gl.GetIntegerv(SAMPLER_BINDING, &s.samplers[unit]);
    }
    gl.ActiveTexture(E(s.activeTexture));
    return s;
}

void GLState::Restore(const Api& gl) const {
    gl.BindFramebuffer(DRAW_FRAMEBUFFER, U(drawFramebuffer));
    gl.BindFramebuffer(READ_FRAMEBUFFER, U(readFramebuffer));
    gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    SetEnabled(gl, SCISSOR_TEST, scissor);
    gl.Scissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    SetEnabled(gl, BLEND, blend);
    gl.BlendEquationSeparate(E(blendEquationRgb), E(blendEquationAlpha));
    gl.BlendFuncSeparate(E(blendSrcRgb), E(blendDstRgb), E(blendSrcAlpha), E(blendDstAlpha));
    SetEnabled(gl, DEPTH_TEST, depth);
    SetEnabled(gl, STENCIL_TEST, stencil);
    SetEnabled(gl, CULL_FACE, cull);
    gl.ColorMask(static_cast<Boolean>(colourMask[0]), static_cast<Boolean>(colourMask[1]),
                 static_cast<Boolean>(colourMask[2]), static_cast<Boolean>(colourMask[3]));
    gl.PixelStorei(PACK_ALIGNMENT, packAlignment);
    gl.PixelStorei(UNPACK_ALIGNMENT, unpackAlignment);
    gl.BindBuffer(PIXEL_PACK_BUFFER, U(packBuffer));
    gl.BindBuffer(PIXEL_UNPACK_BUFFER, U(unpackBuffer));
    SetEnabled(gl, FRAMEBUFFER_SRGB, srgb);
    gl.UseProgram(U(program));
    gl.BindVertexArray(U(vertexArray));
    gl.BindBuffer(ARRAY_BUFFER, U(arrayBuffer));
    for (int unit = 0; unit < kUnits; ++unit) {
        gl.ActiveTexture(Unit(unit));
        gl.BindTexture(TEXTURE_2D, U(textures[unit]));
        gl.BindTexture(TEXTURE_2D_ARRAY, U(arrayTextures[unit]));
        gl.BindSampler(static_cast<Uint>(unit), U(samplers[unit]));
    }
    gl.ActiveTexture(E(activeTexture));
}

std::vector<std::string> GLState::Differences(const GLState& now) const {
    std::vector<std::string> differences;
    const std::vector<Field> was = Fields(*this), is = Fields(now);
    for (std::size_t i = 0; i < was.size(); ++i) {
        if (std::memcmp(was[i].values, is[i].values, sizeof(int) * was[i].count) == 0)
            continue;
        differences.push_back(std::string(was[i].name) + " was " + Text(was[i].values, was[i].count) +
                              ", now " + Text(is[i].values, is[i].count));
    }
    return differences;
}

void ApplyFFGLDefaults(const Api& gl, unsigned framebuffer, int width, int height) {
    GLState defaults;
    defaults.drawFramebuffer = defaults.readFramebuffer = static_cast<int>(framebuffer);
    defaults.viewport[2] = width;
    defaults.viewport[3] = height;
    defaults.blendEquationRgb = defaults.blendEquationAlpha = static_cast<int>(FUNC_ADD);
    defaults.blendSrcRgb = defaults.blendSrcAlpha = static_cast<int>(ONE);
    defaults.blendDstRgb = defaults.blendDstAlpha = static_cast<int>(ZERO);
    defaults.activeTexture = static_cast<int>(TEXTURE0);
    // The scissor box is left alone: with the test off it does nothing.
    gl.GetIntegerv(SCISSOR_BOX, defaults.scissorBox);
    defaults.Restore(gl);
    // An effect checks its own object creation with glGetError: an error the
    // host left unread would read as the effect's failure. GL keeps at most
    // one flag per error kind, so a few reads empty the queue.
    for (int i = 0; i < 8 && gl.GetError() != NO_ERROR; ++i) {
    }
}
