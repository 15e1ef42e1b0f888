#include "host/core/gl_state.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

using namespace hostgl;

Enum E(int value) { return static_cast<Enum>(value); }
Uint U(int value) { return static_cast<Uint>(value); }
Enum Unit(int unit) { return TEXTURE0 + static_cast<Enum>(unit); }

// How one field of GLState is read from the context and put back.
struct FieldRule {
    const char* name;    // as a report names it
    std::size_t offset;  // of the field's first int in GLState
    int count;           // ints in the field
    bool perUnit;        // one int per texture unit, reported unit by unit
    void (*capture)(const Api& gl, int* values);
    void (*restore)(const Api& gl, const int* values);
};

template <Enum pname>
void GetInts(const Api& gl, int* v) {
    gl.GetIntegerv(pname, v);
}

template <Enum cap>
void GetEnabled(const Api& gl, int* v) {
    v[0] = gl.IsEnabled(cap);
}

template <Enum cap>
void SetEnabled(const Api& gl, const int* v) {
    if (v[0]) gl.Enable(cap);
    else gl.Disable(cap);
}

// A binding of every unit, the active unit left as it was.
template <Enum pname>
void GetPerUnit(const Api& gl, int* v) {
    int active = 0;
    gl.GetIntegerv(ACTIVE_TEXTURE, &active);
    for (int unit = 0; unit < GLState::kUnits; ++unit) {
        gl.ActiveTexture(Unit(unit));
        gl.GetIntegerv(pname, &v[unit]);
    }
    gl.ActiveTexture(E(active));
}

// Binds a texture on every unit; leaves the last unit active, so the active
// unit's own row comes after these.
template <Enum target>
void BindPerUnit(const Api& gl, const int* v) {
    for (int unit = 0; unit < GLState::kUnits; ++unit) {
        gl.ActiveTexture(Unit(unit));
        gl.BindTexture(target, U(v[unit]));
    }
}

#define FIELD(member) offsetof(GLState, member), static_cast<int>(sizeof(GLState::member) / sizeof(int))

// Every field, in the order it is put back.
constexpr FieldRule kFields[] = {
    {"draw framebuffer", FIELD(drawFramebuffer), false, GetInts<FRAMEBUFFER_BINDING>,
     [](const Api& gl, const int* v) { gl.BindFramebuffer(DRAW_FRAMEBUFFER, U(v[0])); }},
    {"read framebuffer", FIELD(readFramebuffer), false, GetInts<READ_FRAMEBUFFER_BINDING>,
     [](const Api& gl, const int* v) { gl.BindFramebuffer(READ_FRAMEBUFFER, U(v[0])); }},
    {"viewport", FIELD(viewport), false, GetInts<VIEWPORT>,
     [](const Api& gl, const int* v) { gl.Viewport(v[0], v[1], v[2], v[3]); }},
    {"scissor test", FIELD(scissor), false, GetEnabled<SCISSOR_TEST>, SetEnabled<SCISSOR_TEST>},
    {"scissor box", FIELD(scissorBox), false, GetInts<SCISSOR_BOX>,
     [](const Api& gl, const int* v) { gl.Scissor(v[0], v[1], v[2], v[3]); }},
    {"blending", FIELD(blend), false, GetEnabled<BLEND>, SetEnabled<BLEND>},
    {"blend equation (rgb, alpha)", FIELD(blendEquation), false,
     [](const Api& gl, int* v) {
         gl.GetIntegerv(BLEND_EQUATION_RGB, &v[0]);
         gl.GetIntegerv(BLEND_EQUATION_ALPHA, &v[1]);
     },
     [](const Api& gl, const int* v) { gl.BlendEquationSeparate(E(v[0]), E(v[1])); }},
    {"blend function (src rgb, dst rgb, src alpha, dst alpha)", FIELD(blendFunction), false,
     [](const Api& gl, int* v) {
         gl.GetIntegerv(BLEND_SRC_RGB, &v[0]);
         gl.GetIntegerv(BLEND_DST_RGB, &v[1]);
         gl.GetIntegerv(BLEND_SRC_ALPHA, &v[2]);
         gl.GetIntegerv(BLEND_DST_ALPHA, &v[3]);
     },
     [](const Api& gl, const int* v) { gl.BlendFuncSeparate(E(v[0]), E(v[1]), E(v[2]), E(v[3])); }},
    {"depth test", FIELD(depth), false, GetEnabled<DEPTH_TEST>, SetEnabled<DEPTH_TEST>},
    {"stencil test", FIELD(stencil), false, GetEnabled<STENCIL_TEST>, SetEnabled<STENCIL_TEST>},
    {"face culling", FIELD(cull), false, GetEnabled<CULL_FACE>, SetEnabled<CULL_FACE>},
    {"colour mask", FIELD(colourMask), false,
     [](const Api& gl, int* v) {
         Boolean mask[4] = {1, 1, 1, 1};
         gl.GetBooleanv(COLOR_WRITEMASK, mask);
         for (int i = 0; i < 4; ++i) v[i] = mask[i];
     },
     [](const Api& gl, const int* v) {
         gl.ColorMask(static_cast<Boolean>(v[0]), static_cast<Boolean>(v[1]),
                      static_cast<Boolean>(v[2]), static_cast<Boolean>(v[3]));
     }},
    {"pack alignment", FIELD(packAlignment), false, GetInts<PACK_ALIGNMENT>,
     [](const Api& gl, const int* v) { gl.PixelStorei(PACK_ALIGNMENT, v[0]); }},
    {"unpack alignment", FIELD(unpackAlignment), false, GetInts<UNPACK_ALIGNMENT>,
     [](const Api& gl, const int* v) { gl.PixelStorei(UNPACK_ALIGNMENT, v[0]); }},
    {"pixel pack buffer", FIELD(packBuffer), false, GetInts<PIXEL_PACK_BUFFER_BINDING>,
     [](const Api& gl, const int* v) { gl.BindBuffer(PIXEL_PACK_BUFFER, U(v[0])); }},
    {"pixel unpack buffer", FIELD(unpackBuffer), false, GetInts<PIXEL_UNPACK_BUFFER_BINDING>,
     [](const Api& gl, const int* v) { gl.BindBuffer(PIXEL_UNPACK_BUFFER, U(v[0])); }},
    {"framebuffer sRGB", FIELD(srgb), false, GetEnabled<FRAMEBUFFER_SRGB>,
     SetEnabled<FRAMEBUFFER_SRGB>},
    {"program", FIELD(program), false, GetInts<CURRENT_PROGRAM>,
     [](const Api& gl, const int* v) { gl.UseProgram(U(v[0])); }},
    {"vertex array", FIELD(vertexArray), false, GetInts<VERTEX_ARRAY_BINDING>,
     [](const Api& gl, const int* v) { gl.BindVertexArray(U(v[0])); }},
    {"array buffer", FIELD(arrayBuffer), false, GetInts<ARRAY_BUFFER_BINDING>,
     [](const Api& gl, const int* v) { gl.BindBuffer(ARRAY_BUFFER, U(v[0])); }},
    {"2D texture", FIELD(textures), true, GetPerUnit<TEXTURE_BINDING_2D>, BindPerUnit<TEXTURE_2D>},
    {"2D array texture", FIELD(arrayTextures), true, GetPerUnit<TEXTURE_BINDING_2D_ARRAY>,
     BindPerUnit<TEXTURE_2D_ARRAY>},
    {"sampler", FIELD(samplers), true, GetPerUnit<SAMPLER_BINDING>,
     [](const Api& gl, const int* v) {
         for (int unit = 0; unit < GLState::kUnits; ++unit)
             gl.BindSampler(static_cast<Uint>(unit), U(v[unit]));
     }},
    // After the per-unit rows, which leave another unit active.
    {"active texture unit", FIELD(activeTexture), false, GetInts<ACTIVE_TEXTURE>,
     [](const Api& gl, const int* v) { gl.ActiveTexture(E(v[0])); }},
};

#undef FIELD

// A field without a row would go unsaved and unchecked.
constexpr bool TableCoversTheRecord() {
    std::size_t ints = 0;
    for (const FieldRule& f : kFields) ints += static_cast<std::size_t>(f.count);
    return ints * sizeof(int) == sizeof(GLState);
}
static_assert(TableCoversTheRecord(), "every field of GLState has one row in kFields");

int* At(GLState& s, const FieldRule& f) {
    return reinterpret_cast<int*>(reinterpret_cast<char*>(&s) + f.offset);
}
const int* At(const GLState& s, const FieldRule& f) {
    return reinterpret_cast<const int*>(reinterpret_cast<const char*>(&s) + f.offset);
}

std::string Text(const int* values, int count) {
    std::string text = "(";
    for (int i = 0; i < count; ++i) text += (i ? ", " : "") + std::to_string(values[i]);
    return text + ")";
}

}  // namespace

GLState GLState::Capture(const Api& gl) {
    GLState s;
    for (const FieldRule& f : kFields) f.capture(gl, At(s, f));
    return s;
}

void GLState::Restore(const Api& gl) const {
    for (const FieldRule& f : kFields) f.restore(gl, At(*this, f));
}

std::vector<std::string> GLState::Differences(const GLState& now) const {
    std::vector<std::string> differences;
    for (const FieldRule& f : kFields) {
        const int* was = At(*this, f);
        const int* is = At(now, f);
        // A per-unit field is told unit by unit: one int at a time.
        const int parts = f.perUnit ? f.count : 1;
        const int width = f.perUnit ? 1 : f.count;
        for (int part = 0; part < parts; ++part) {
            const int* a = was + part * width;
            const int* b = is + part * width;
            if (std::memcmp(a, b, sizeof(int) * static_cast<std::size_t>(width)) == 0) continue;
            const std::string name =
                f.perUnit ? "unit " + std::to_string(part) + " " + f.name : std::string(f.name);
            differences.push_back(name + " was " + Text(a, width) + ", now " + Text(b, width));
        }
    }
    return differences;
}

void ApplyFFGLDefaults(const Api& gl, unsigned framebuffer, int width, int height) {
    GLState defaults;
    defaults.drawFramebuffer = defaults.readFramebuffer = static_cast<int>(framebuffer);
    defaults.viewport[2] = width;
    defaults.viewport[3] = height;
    defaults.blendEquation[0] = defaults.blendEquation[1] = static_cast<int>(FUNC_ADD);
    defaults.blendFunction[0] = defaults.blendFunction[2] = static_cast<int>(ONE);
    defaults.blendFunction[1] = defaults.blendFunction[3] = static_cast<int>(ZERO);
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
