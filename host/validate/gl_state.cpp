/*
 * Records GL state as a list of named integer values and compares or merges such lists.
 * TakeGLStateSnapshot appends its entries in a fixed order, and Differences relies on that order
 * by comparing position by position, while With matches entries by name. Taking a snapshot needs a
 * current context and puts back the active texture unit it changes on the way.
 */
#include "host/validate/gl_state.h"

namespace {

void AddIntegers(const hostgl::Api& gl, GLStateSnapshot& s, const char* name, hostgl::Enum pname,
                 int count) {
    // Four slots cover the largest query here, a viewport, box or mask, so count must not exceed
    // 4. The name is copied into the entry, so a temporary string's pointer is fine.
    int values[4] = {0, 0, 0, 0};
    gl.GetIntegerv(pname, values);
    GLStateSnapshot::Entry e{name, {}};
    for (int i = 0; i < count; ++i) e.values.push_back(values[i]);
    s.entries.push_back(std::move(e));
}

void AddEnabled(const hostgl::Api& gl, GLStateSnapshot& s, const char* name, hostgl::Enum cap) {
    s.entries.push_back({name, {gl.IsEnabled(cap) ? 1 : 0}});
}

// Formats values for a report, for instance "(0, 0, 64, 36)".
std::string Text(const std::vector<long long>& values) {
    std::string text = "(";
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i ? ", " : "") + std::to_string(values[i]);
    return text + ")";
}

}  // namespace

std::vector<std::string> GLStateSnapshot::Differences(const GLStateSnapshot& other) const {
    std::vector<std::string> differences;
    // Comparison stops at the shorter list. A changed viewport reads "viewport was (0, 0, 64, 36),
    // now (0, 0, 32, 18)", with this snapshot as the earlier one.
    for (std::size_t i = 0; i < entries.size() && i < other.entries.size(); ++i)
        if (entries[i].values != other.entries[i].values)
            differences.push_back(entries[i].name + " was " + Text(entries[i].values) + ", now " +
                                  Text(other.entries[i].values));
    return differences;
}

GLStateSnapshot GLStateSnapshot::With(const GLStateSnapshot& other,
                                      const std::vector<std::string>& names) const {
    // Works on a copy, so neither source changes. An entry is replaced only if its name is both in
    // names and in other; an unknown name has no effect.
    GLStateSnapshot result = *this;
    for (GLStateSnapshot::Entry& e : result.entries)
        for (const GLStateSnapshot::Entry& o : other.entries)
            if (o.name == e.name)
                for (const std::string& n : names)
                    if (n == e.name) e.values = o.values;
    return result;
}

GLStateSnapshot TakeGLStateSnapshot(const hostgl::Api& gl) {
    using namespace hostgl;
    GLStateSnapshot s;
    AddIntegers(gl, s, "viewport", VIEWPORT, 4);
    AddIntegers(gl, s, "draw framebuffer", FRAMEBUFFER_BINDING, 1);
    AddIntegers(gl, s, "read framebuffer", READ_FRAMEBUFFER_BINDING, 1);
    AddEnabled(gl, s, "scissor test", SCISSOR_TEST);
    AddIntegers(gl, s, "scissor box", SCISSOR_BOX, 4);
    AddEnabled(gl, s, "blending", BLEND);
    AddIntegers(gl, s, "blend equation rgb", BLEND_EQUATION_RGB, 1);
    AddIntegers(gl, s, "blend equation alpha", BLEND_EQUATION_ALPHA, 1);
    AddIntegers(gl, s, "blend src rgb", BLEND_SRC_RGB, 1);
    AddIntegers(gl, s, "blend dst rgb", BLEND_DST_RGB, 1);
    AddIntegers(gl, s, "blend src alpha", BLEND_SRC_ALPHA, 1);
    AddIntegers(gl, s, "blend dst alpha", BLEND_DST_ALPHA, 1);
    AddEnabled(gl, s, "depth test", DEPTH_TEST);
    AddEnabled(gl, s, "stencil test", STENCIL_TEST);
    AddEnabled(gl, s, "face culling", CULL_FACE);
    AddIntegers(gl, s, "colour mask", COLOR_WRITEMASK, 4);
    AddIntegers(gl, s, "pack alignment", PACK_ALIGNMENT, 1);
    AddIntegers(gl, s, "unpack alignment", UNPACK_ALIGNMENT, 1);
    AddEnabled(gl, s, "framebuffer sRGB", FRAMEBUFFER_SRGB);
    AddIntegers(gl, s, "program", CURRENT_PROGRAM, 1);
    AddIntegers(gl, s, "vertex array", VERTEX_ARRAY_BINDING, 1);
    AddIntegers(gl, s, "array buffer", ARRAY_BUFFER_BINDING, 1);
    // GL reports the unit as an enum, not an index: unit 2 appears as 33986, which is TEXTURE0 +
    // 2.
    AddIntegers(gl, s, "active texture unit", ACTIVE_TEXTURE, 1);
    // Saved before the loop, because the loop switches units and the snapshot must not alter the
    // state it measures.
    int active = 0;
    gl.GetIntegerv(ACTIVE_TEXTURE, &active);
    for (unsigned unit = 0; unit < 8; ++unit) {
        // Texture and sampler binding queries answer for the active unit only, so each unit has to
        // be selected before it is read.
        gl.ActiveTexture(TEXTURE0 + unit);
        const std::string prefix = "unit " + std::to_string(unit) + " ";
        AddIntegers(gl, s, (prefix + "2D texture").c_str(), TEXTURE_BINDING_2D, 1);
        AddIntegers(gl, s, (prefix + "2D array texture").c_str(), TEXTURE_BINDING_2D_ARRAY, 1);
        AddIntegers(gl, s, (prefix + "sampler").c_str(), SAMPLER_BINDING, 1);
    }
    // The saved value is already an enum of the TEXTURE0 + n kind, so it goes back without an
    // offset.
    gl.ActiveTexture(static_cast<Enum>(active));
    return s;
}
