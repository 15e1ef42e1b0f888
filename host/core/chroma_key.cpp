/*
 * Keys a backdrop colour out of a texture by drawing one triangle through a fragment shader into a
 * texture the pass owns. ParseKeyColor fills the key's colour, Create turns the key into a linked
 * program with its uniforms set, and Apply then runs once per picture and only rebuilds its target
 * when the size changes. KeyChroma repeats the shader's colour maths on the CPU, so the two have
 * to stay in step. Create, Apply and Release all make GL calls and need the context current, and
 * Apply needs a Create that succeeded.
 */
#include "host/core/chroma_key.h"

#include <cctype>
#include <cstdio>
#include <utility>

namespace {

// Pure hues: a key works on hue and saturation, so a cloth's shade matters little.
constexpr float kGreen[3] = {0.0f, 1.0f, 0.0f};
constexpr float kBlue[3] = {0.0f, 0.0f, 1.0f};

// Green light thrown back onto the subject from the cloth is greyed out this
// close to the key (in the knobs' units), the amount OBS uses by default.
constexpr float kSpill = 100.0f;

// The corners come from gl_VertexID alone, so no vertex buffer is needed. Vertices 0, 1 and 2 give
// p = (0,0), (2,0) and (0,2), which land at (-1,-1), (3,-1) and (-1,3) in clip space; the part
// inside the viewport is the whole square.
const char* const kVertex = R"(#version 410 core
void main() {
    // One triangle over the viewport.
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kFragment = R"(#version 410 core
uniform sampler2D uSource;   // premultiplied
uniform vec2 uKeyChroma;     // the key colour's blue and red difference
uniform float uSimilarity;   // chroma distance taken out entirely
uniform float uSmoothness;   // width of the edge beyond it
uniform float uSpill;        // distance within which the cloth's tint is greyed
out vec4 fragColor;

const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);

vec3 straight(vec4 p) {
    return p.a > 0.0 ? p.rgb / p.a : vec3(0.0);
}

// Colour without brightness: BT.709 Cb and Cr in video range (224 of 255
// levels), where OBS measures its key's distances, so its knob values carry
// over. A shadow on the cloth keys like the lit part.
vec2 chroma(vec3 rgb) {
    float y = dot(rgb, kLuma);
    return vec2((rgb.b - y) / 1.8556, (rgb.r - y) / 1.5748) * (224.0 / 255.0);
}

void main() {
    ivec2 size = textureSize(uSource, 0);
    ivec2 at = ivec2(gl_FragCoord.xy);
    // The distance averaged over the 3 x 3 neighbourhood: camera noise would
    // otherwise speckle the cloth and fray the edge.
    float distanceToKey = 0.0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            vec4 p = texelFetch(uSource, clamp(at + ivec2(dx, dy), ivec2(0), size - 1), 0);
            distanceToKey += distance(chroma(straight(p)), uKeyChroma);
        }
    distanceToKey /= 9.0;

    float beyond = distanceToKey - uSimilarity;
    float keep = smoothstep(0.0, 1.0, clamp(beyond / uSmoothness, 0.0, 1.0));
    vec4 centre = texelFetch(uSource, at, 0);
    vec3 colour = straight(centre);
    float grey = dot(colour, kLuma);
    colour = mix(vec3(grey), colour, smoothstep(0.0, 1.0, clamp(beyond / uSpill, 0.0, 1.0)));
    float alpha = centre.a * keep;
    fragColor = vec4(colour * alpha, alpha);
}
)";

}  // namespace

// One list drives both the function table's members and the loop that loads them, so an entry
// added here is declared, looked up and checked for null without further code. Names leave out the
// gl prefix, which the loader puts back.
#define CHROMA_KEY_ENTRIES(X)                                                                     \
    X(hostgl::Uint, CreateShader, (hostgl::Enum type))                                            \
    X(void, ShaderSource,                                                                         \
      (hostgl::Uint shader, hostgl::Sizei count, const char* const* text, const hostgl::Int* len)) \
    X(void, CompileShader, (hostgl::Uint shader))                                                 \
    X(void, GetShaderiv, (hostgl::Uint shader, hostgl::Enum pname, hostgl::Int * params))         \
    X(void, GetShaderInfoLog,                                                                     \
      (hostgl::Uint shader, hostgl::Sizei size, hostgl::Sizei * length, char* log))                \
    X(hostgl::Uint, CreateProgram, (void))                                                        \
    X(void, AttachShader, (hostgl::Uint program, hostgl::Uint shader))                            \
    X(void, LinkProgram, (hostgl::Uint program))                                                  \
    X(void, GetProgramInfoLog,                                                                    \
      (hostgl::Uint program, hostgl::Sizei size, hostgl::Sizei * length, char* log))               \
    X(void, DeleteShader, (hostgl::Uint shader))                                                  \
    X(void, DeleteProgram, (hostgl::Uint program))                                                \
    X(void, Uniform1i, (hostgl::Int location, hostgl::Int value))                                 \
    X(void, Uniform1f, (hostgl::Int location, float value))                                       \
    X(void, Uniform2f, (hostgl::Int location, float x, float y))                                  \
    X(void, GenVertexArrays, (hostgl::Sizei n, hostgl::Uint * arrays))                            \
    X(void, DeleteVertexArrays, (hostgl::Sizei n, const hostgl::Uint* arrays))                    \
    X(void, DrawArrays, (hostgl::Enum mode, hostgl::Int first, hostgl::Sizei count))

// The calls beyond the host's table that building and drawing a program needs.
struct ChromaKeyPass::Functions {
// Each entry becomes a function pointer with GL's calling convention, null until Create loads it.
#define CHROMA_KEY_MEMBER(result, name, params) result(HOSTGL_APIENTRY* name) params = nullptr;
    CHROMA_KEY_ENTRIES(CHROMA_KEY_MEMBER)
#undef CHROMA_KEY_MEMBER
};

namespace {

enum : hostgl::Enum {
    VERTEX_SHADER = 0x8B31,
    FRAGMENT_SHADER = 0x8B30,
    COMPILE_STATUS = 0x8B81,
    LINK_STATUS = 0x8B82,
    TRIANGLES = 0x0004,
};

}  // namespace

// The shader's chroma().
void KeyChroma(const float rgb[3], float out[2]) {
    // These weights and divisors must match the shader's, since Create sends this result as
    // uKeyChroma and the shader measures pixels against it. The weights add up to 1, so equal
    // channels give y equal to them and a chroma of (0, 0). Pure green gives y = 0.7152 and about
    // (-0.339, -0.399), which puts grey some 0.523 away, or 523 in the knobs' units: beyond the
    // default 400 + 80, so grey stays opaque.
    const float y = 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2];
    out[0] = (rgb[2] - y) / 1.8556f * (224.0f / 255.0f);
    out[1] = (rgb[0] - y) / 1.5748f * (224.0f / 255.0f);
}

namespace {

std::string Lower(const std::string& text) {
    std::string lower;
    // tolower is undefined for negative values other than EOF, and a plain char outside ASCII may
    // be negative, hence the cast to unsigned char first.
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace

bool IsAutoKey(const std::string& text) { return Lower(text) == "auto"; }

// Writes key.color only on success with a real colour; "auto" returns true with the key unchanged,
// so a caller has to ask IsAutoKey to tell the two apart. Names match in any letter case, and
// error may be null.
bool ParseKeyColor(const std::string& text, ChromaKey& key, std::string* error) {
    if (IsAutoKey(text)) return true;
    const std::string lower = Lower(text);
    const float* named = lower == "green" ? kGreen : lower == "blue" ? kBlue : nullptr;
    if (named) {
        for (int c = 0; c < 3; ++c) key.color[c] = named[c];
        return true;
    }
    unsigned rgb[3];
    char extra = 0;
    if (text.size() == 7 && text[0] == '#' &&
        std::sscanf(text.c_str() + 1, "%2x%2x%2x%c", &rgb[0], &rgb[1], &rgb[2], &extra) == 3) {
        // Bytes become fractions of 1: #ff8000 reads as 255, 128 and 0 and is stored as 1.0, about
        // 0.502 and 0.0.
        for (int c = 0; c < 3; ++c) key.color[c] = static_cast<float>(rgb[c]) / 255.0f;
        return true;
    }
    if (error) *error = "--key takes green, blue, auto or a colour as #rrggbb, not \"" + text + "\"";
    return false;
}

// Defined here rather than in the header because the unique_ptr member needs the complete
// Functions type to delete it.
ChromaKeyPass::ChromaKeyPass() = default;
// Frees the function table but makes no GL calls, so the GL objects go only through Release,
// called while the context is still current.
ChromaKeyPass::~ChromaKeyPass() = default;

// Can be called again to change the key. After any failure program_ is 0, so ready() is false. The
// pass keeps a pointer to gl, which must therefore outlive it.
bool ChromaKeyPass::Create(const ChromaKey& key, void* (*lookup)(const char* name),
                           const hostgl::Api& gl, std::string* error) {
    // Has to come before gl_ and fn_ are replaced, because the old objects are deleted through the
    // old tables.
    Release();
    gl_ = &gl;
    fn_ = std::make_unique<Functions>();
    bool complete = true;
// Pastes the prefix back on, so CreateShader is looked up as "glCreateShader", and casts the
// result to that member's own type.
#define CHROMA_KEY_LOAD(result, name, params)                                  \
    fn_->name = reinterpret_cast<decltype(fn_->name)>(lookup("gl" #name)); \
    if (!fn_->name) complete = false;
    CHROMA_KEY_ENTRIES(CHROMA_KEY_LOAD)
#undef CHROMA_KEY_LOAD
    if (!complete) {
        if (error) *error = "the OpenGL context lacks functions the key needs";
        return false;
    }

    const Functions& f = *fn_;
    hostgl::Uint shaders[2] = {};
    const std::pair<hostgl::Enum, const char*> stages[2] = {{VERTEX_SHADER, kVertex},
                                                            {FRAGMENT_SHADER, kFragment}};
    for (int i = 0; i < 2; ++i) {
        shaders[i] = f.CreateShader(stages[i].first);
        f.ShaderSource(shaders[i], 1, &stages[i].second, nullptr);
        f.CompileShader(shaders[i]);
        hostgl::Int ok = 0;
        f.GetShaderiv(shaders[i], COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            f.GetShaderInfoLog(shaders[i], sizeof log - 1, nullptr, log);
            if (error) *error = std::string("the key's shader did not build: ") + log;
            // If the vertex stage fails, the second handle is still 0 and is skipped.
            for (hostgl::Uint s : shaders)
                if (s) f.DeleteShader(s);
            return false;
        }
    }
    program_ = f.CreateProgram();
    for (hostgl::Uint s : shaders) f.AttachShader(program_, s);
    f.LinkProgram(program_);
    // A shader attached to a program is only marked for deletion and goes when the program does.
    // Doing this before the link check covers both outcomes.
    for (hostgl::Uint s : shaders) f.DeleteShader(s);
    hostgl::Int linked = 0;
    gl.GetProgramiv(program_, LINK_STATUS, &linked);
    if (!linked) {
        char log[1024] = {};
        f.GetProgramInfoLog(program_, sizeof log - 1, nullptr, log);
        if (error) *error = std::string("the key's program did not link: ") + log;
        Release();
        return false;
    }

    // The key never changes during a run: its uniforms are set once.
    float keyChroma[2];
    KeyChroma(key.color, keyChroma);
    // glUniform calls act on the program in use, so it has to be bound first.
    gl.UseProgram(program_);
    // Texture unit 0, the one Apply binds the source to.
    f.Uniform1i(gl.GetUniformLocation(program_, "uSource"), 0);
    f.Uniform2f(gl.GetUniformLocation(program_, "uKeyChroma"), keyChroma[0], keyChroma[1]);
    // Knob units become chroma distances: 400 turns into 0.4. The shader divides by the
    // smoothness, so that knob has to stay above 0.
    f.Uniform1f(gl.GetUniformLocation(program_, "uSimilarity"), key.similarity / kKeyKnobMax);
    f.Uniform1f(gl.GetUniformLocation(program_, "uSmoothness"), key.smoothness / kKeyKnobMax);
    f.Uniform1f(gl.GetUniformLocation(program_, "uSpill"), kSpill / kKeyKnobMax);
    gl.UseProgram(0);
    // A core profile refuses to draw without a vertex array bound, even one with no attributes.
    f.GenVertexArrays(1, &vertexArray_);
    return true;
}

void ChromaKeyPass::Release() {
    // program_ and vertexArray_ become nonzero only after every function was found, so a partly
    // filled table is never called here. Zeroing the handles afterwards makes a second Release
    // harmless.
    if (gl_ && fn_) {
        if (program_) fn_->DeleteProgram(program_);
        if (vertexArray_) fn_->DeleteVertexArrays(1, &vertexArray_);
        if (framebuffer_) gl_->DeleteFramebuffers(1, &framebuffer_);
        if (texture_) gl_->DeleteTextures(1, &texture_);
    }
    program_ = vertexArray_ = texture_ = framebuffer_ = 0;
    width_ = height_ = 0;
}

// The returned texture still belongs to the pass: the next Apply draws over it, and one with
// another size deletes it, so callers should take the name afresh each time. The viewport is left
// at this size, and a caller drawing elsewhere sets its own.
unsigned ChromaKeyPass::Apply(unsigned source, int width, int height) {
    const hostgl::Api& gl = *gl_;
    if (!texture_ || width != width_ || height != height_) {
        if (framebuffer_) gl.DeleteFramebuffers(1, &framebuffer_);
        if (texture_) gl.DeleteTextures(1, &texture_);
        hostgl::MakeColorTarget(gl, width, height, hostgl::RGBA8, hostgl::UNSIGNED_BYTE, &texture_,
                                &framebuffer_);
        // The effect samples its input between pixels, as it does the host's own.
        gl.BindTexture(hostgl::TEXTURE_2D, texture_);
        gl.TexParameteri(hostgl::TEXTURE_2D, hostgl::TEXTURE_MIN_FILTER, hostgl::LINEAR);
        gl.TexParameteri(hostgl::TEXTURE_2D, hostgl::TEXTURE_MAG_FILTER, hostgl::LINEAR);
        gl.TexParameteri(hostgl::TEXTURE_2D, hostgl::TEXTURE_WRAP_S, hostgl::CLAMP_TO_EDGE);
        gl.TexParameteri(hostgl::TEXTURE_2D, hostgl::TEXTURE_WRAP_T, hostgl::CLAMP_TO_EDGE);
        width_ = width;
        height_ = height;
    }
    // The target is not cleared, since the triangle writes every pixel. With blending on, the
    // previous picture could show through where the key has made this one transparent.
    const bool blending = gl.IsEnabled(hostgl::BLEND);
    if (blending) gl.Disable(hostgl::BLEND);
    gl.BindFramebuffer(hostgl::FRAMEBUFFER, framebuffer_);
    gl.Viewport(0, 0, width, height);
    gl.UseProgram(program_);
    gl.ActiveTexture(hostgl::TEXTURE0);
    gl.BindTexture(hostgl::TEXTURE_2D, source);
    gl.BindVertexArray(vertexArray_);
    fn_->DrawArrays(TRIANGLES, 0, 3);
    gl.BindVertexArray(0);
    gl.BindTexture(hostgl::TEXTURE_2D, 0);
    gl.UseProgram(0);
    gl.BindFramebuffer(hostgl::FRAMEBUFFER, 0);
    if (blending) gl.Enable(hostgl::BLEND);
    return texture_;
}
