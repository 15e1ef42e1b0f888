/*
 * Compiles a small two-shader program and uses it to draw one texture into a rectangle of the
 * window's framebuffer, either composited over a backdrop or recoloured so that raw channel data
 * can be seen. Create has to succeed, with the GL context current, before Draw shows anything;
 * until then, and after Release, program_ is zero and Draw returns at once. FalseColourNamed turns
 * a text name into the mode, which Draw hands to the fragment shader as an integer to branch on.
 */
#include "host/view/picture_view.h"

namespace {

// The corners come from gl_VertexID alone, so no vertex buffer is needed. IDs 0, 1 and 2 give p =
// (0,0), (2,0) and (0,2), hence clip positions (-1,-1), (3,-1) and (-1,3): the viewport is the
// part of the triangle where vUv runs from 0 to 1.
const char* const kVertex = R"(#version 410 core
out vec2 vUv;
void main() {
    // One triangle over the viewport; the texture's origin at its lower left.
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The numbers compared with uMode are the values of FalseColour, so both must change together;
// anything above 4 lands in the last branch. Mode 0 expects colour already multiplied by alpha:
// red 0.3 at alpha 0.5 over a backdrop of 0.2 gives 0.3 + 0.5 * 0.2 = 0.4. In heat, 0.5 becomes
// (1, 0.5, 0), an orange. Modes 2 and 3 multiply by 4, so a speed or component of 0.25 already
// reaches full strength. In mode 2 a vector pointing right has hue 0.5, which is cyan.
const char* const kFragment = R"(#version 410 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform int uMode;
uniform vec3 uBackdrop;

vec3 heat(float v) {
    // Black through red and yellow to white: small values stay readable.
    v = clamp(v, 0.0, 1.0);
    return clamp(vec3(3.0 * v, 3.0 * v - 1.0, 3.0 * v - 2.0), 0.0, 1.0);
}

vec3 hue(float h) {
    return clamp(abs(fract(h + vec3(0.0, 2.0, 1.0) / 3.0) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
}

void main() {
    vec4 t = texture(uTexture, vUv);
    vec3 c;
    if (uMode == 0) {
        c = t.rgb + (1.0 - t.a) * uBackdrop;
    } else if (uMode == 1) {
        c = vec3(fract(t.xy), t.w);
    } else if (uMode == 2) {
        float angle = atan(t.y, t.x) / 6.2831853 + 0.5;
        c = hue(angle) * clamp(t.z * 4.0, 0.0, 1.0);
    } else if (uMode == 3) {
        c = vec3(0.5 + 0.5 * clamp(t.xy * 4.0, -1.0, 1.0), 0.5);
    } else if (uMode == 4) {
        c = heat(t.z);
    } else {
        c = heat(t.w);
    }
    fragColor = vec4(c, 1.0);
}
)";

// Returns 0 on failure, a name GL does not give to a shader it has created, so callers can test
// the result directly. The log has to be read before the failed shader is deleted.
viewgl::Uint Compile(const viewgl::Api& vgl, viewgl::Enum type, const char* text,
                     std::string* error) {
    const viewgl::Uint shader = vgl.CreateShader(type);
    vgl.ShaderSource(shader, 1, &text, nullptr);
    vgl.CompileShader(shader);
    viewgl::Int ok = 0;
    vgl.GetShaderiv(shader, viewgl::COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        vgl.GetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        if (error) *error = std::string("the view's picture shader did not build: ") + log;
        vgl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// Names must match exactly, case included; mode is left as it was when none does.
bool FalseColourNamed(const std::string& name, FalseColour& mode) {
    static const struct {
        const char* name;
        FalseColour mode;
    } kNames[] = {
        {"premultiplied", FalseColour::kPremultiplied}, {"positions", FalseColour::kPositions},
        {"direction", FalseColour::kDirection},         {"gradient", FalseColour::kGradient},
        {"heat-z", FalseColour::kHeatZ},                {"heat-w", FalseColour::kHeatW},
    };
    for (const auto& entry : kNames)
        if (name == entry.name) {
            mode = entry.mode;
            return true;
        }
    return false;
}

// Each failing exit deletes what was built so far, so a false return leaves nothing to release. A
// successful call overwrites the stored names, so Release must come before a second one.
bool PictureView::Create(const hostgl::Api& gl, const viewgl::Api& vgl, std::string* error) {
    const viewgl::Uint vs = Compile(vgl, viewgl::VERTEX_SHADER, kVertex, error);
    if (!vs) return false;
    const viewgl::Uint fs = Compile(vgl, viewgl::FRAGMENT_SHADER, kFragment, error);
    if (!fs) {
        vgl.DeleteShader(vs);
        return false;
    }
    program_ = vgl.CreateProgram();
    vgl.AttachShader(program_, vs);
    vgl.AttachShader(program_, fs);
    vgl.LinkProgram(program_);
    // Attached shaders are only marked for deletion here; GL keeps them until the program itself
    // goes.
    vgl.DeleteShader(vs);
    vgl.DeleteShader(fs);
    viewgl::Int linked = 0;
    gl.GetProgramiv(program_, viewgl::LINK_STATUS, &linked);
    if (!linked) {
        char log[1024] = {};
        vgl.GetProgramInfoLog(program_, sizeof log - 1, nullptr, log);
        if (error) *error = std::string("the view's picture program did not link: ") + log;
        Release(gl, vgl);
        return false;
    }
    // Locations exist only once the program has linked, and they stay valid until it is linked
    // again, so one lookup serves every Draw.
    modeLocation_ = gl.GetUniformLocation(program_, "uMode");
    backdropLocation_ = gl.GetUniformLocation(program_, "uBackdrop");
    textureLocation_ = gl.GetUniformLocation(program_, "uTexture");
    // It holds no attributes, but a core profile refuses to draw without a vertex array bound.
    vgl.GenVertexArrays(1, &vertexArray_);
    // Nearest: a picture shown at its own size lands pixel for pixel; the
    // effect's textures keep their own filters untouched.
    gl.GenSamplers(1, &sampler_);
    // A bound sampler object overrides the texture's own parameters. Without this the default
    // minifying filter would expect mipmaps, and a texture lacking them would count as incomplete.
    for (viewgl::Enum filter : {hostgl::TEXTURE_MIN_FILTER, hostgl::TEXTURE_MAG_FILTER})
        vgl.SamplerParameteri(sampler_, filter, static_cast<viewgl::Int>(hostgl::NEAREST));
    for (viewgl::Enum wrap : {hostgl::TEXTURE_WRAP_S, hostgl::TEXTURE_WRAP_T})
        vgl.SamplerParameteri(sampler_, wrap, static_cast<viewgl::Int>(hostgl::CLAMP_TO_EDGE));
    return true;
}

// Needs the context that Create ran in. Zero names are skipped and all are zeroed at the end, so
// it can follow a half-finished Create or an earlier Release.
void PictureView::Release(const hostgl::Api& gl, const viewgl::Api& vgl) {
    if (program_) vgl.DeleteProgram(program_);
    if (vertexArray_) vgl.DeleteVertexArrays(1, &vertexArray_);
    if (sampler_) gl.DeleteSamplers(1, &sampler_);
    program_ = vertexArray_ = sampler_ = 0;
}

void PictureView::Draw(const hostgl::Api& gl, const viewgl::Api& vgl, unsigned texture,
                       FalseColour mode, const FitRect& rect, int windowHeight,
                       const float backdrop[3]) const {
    if (!program_ || !texture || rect.width <= 0 || rect.height <= 0) return;
    gl.BindFramebuffer(hostgl::FRAMEBUFFER, 0);
    // GL measures the viewport from the bottom, rect from the top: in a window 760 high, a rect at
    // y 10 and 700 high starts at 760 - 10 - 700 = 50.
    gl.Viewport(rect.x, windowHeight - rect.y - rect.height, rect.width, rect.height);
    // The shader does the compositing itself and writes alpha 1. Blending and scissoring are not
    // switched back on afterwards, so later drawing that needs them must enable them.
    gl.Disable(hostgl::BLEND);
    gl.Disable(hostgl::SCISSOR_TEST);
    gl.UseProgram(program_);
    vgl.Uniform1i(modeLocation_, static_cast<int>(mode));
    vgl.Uniform3f(backdropLocation_, backdrop[0], backdrop[1], backdrop[2]);
    // The sampler uniform, the active texture unit and the unit given to BindSampler must all be 0
    // together.
    vgl.Uniform1i(textureLocation_, 0);
    gl.ActiveTexture(hostgl::TEXTURE0);
    gl.BindTexture(hostgl::TEXTURE_2D, texture);
    gl.BindSampler(0, sampler_);
    gl.BindVertexArray(vertexArray_);
    vgl.DrawArrays(viewgl::TRIANGLES, 0, 3);
    gl.BindVertexArray(0);
    // Left bound, the sampler would go on overriding the filters of whatever is next drawn from
    // unit 0.
    gl.BindSampler(0, 0);
    gl.BindTexture(hostgl::TEXTURE_2D, 0);
    gl.UseProgram(0);
}
