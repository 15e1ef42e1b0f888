// The page's host: one Silkrun instance on the page's WebGL2 canvas, driven
// only through plugMain by the host core every other front end uses (the
// parameter queries, the look reader, Conform, the frame driver, the tempo
// and the chroma key). The page's script calls these few functions; each
// answers a number, or a text that stays valid until the next call.
#include <emscripten/emscripten.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/core/beat_source.h"
#include "host/core/chroma_key.h"
#include "host/core/frame_driver.h"
#include "host/core/host_gl.h"
#include "host/core/image.h"
#include "host/core/look.h"
#include "host/core/param_controls.h"
#include "host/core/plugin_library.h"
#include "host/media/performer.h"
#include "host/platform/platform.h"

namespace {

struct WebHost {
    PluginLibrary library;
    hostgl::Api gl;
    std::vector<HostParam> params;
    std::vector<float> values;
    nlohmann::ordered_json modulate = nlohmann::ordered_json::array();
    std::unique_ptr<FrameDriver> driver;
    FFInstanceID instance = nullptr;
    unsigned input = 0;
    int inputWidth = 0, inputHeight = 0;
    unsigned output = 0, outputFramebuffer = 0;
    int width = 0, height = 0;
    ChromaKey key;
    ChromaKeyPass keyPass;
    bool keyOn = false;
    FixedTempo tempo;
    bool tempoOn = false;
    std::string text;  // the last text answered
};

WebHost* g_host = nullptr;

const char* Answer(std::string text) {
    g_host->text = std::move(text);
    return g_host->text.c_str();
}

// The picture as GL rows (bottom first), premultiplied, into the input texture.
void Upload(Image picture) {
    WebHost& h = *g_host;
    const std::size_t stride = static_cast<std::size_t>(picture.width) * 4;
    std::vector<std::uint8_t> rows(picture.rgba.size());
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(&picture.rgba[static_cast<std::size_t>(picture.height - 1 - y) * stride],
                    stride, &rows[static_cast<std::size_t>(y) * stride]);
    if (!h.input) {
        h.gl.GenTextures(1, &h.input);
        h.gl.BindTexture(hostgl::TEXTURE_2D, h.input);
        h.gl.TexParameteri(hostgl::TEXTURE_2D, hostgl::TEXTURE_MIN_FILTER, hostgl::LINEAR);
        h.gl.TexParameteri(hostgl::TEXTURE_2D, hostgl::TEXTURE_MAG_FILTER, hostgl::LINEAR);
        h.gl.TexParameteri(hostgl::TEXTURE_2D, hostgl::TEXTURE_WRAP_S, hostgl::CLAMP_TO_EDGE);
        h.gl.TexParameteri(hostgl::TEXTURE_2D, hostgl::TEXTURE_WRAP_T, hostgl::CLAMP_TO_EDGE);
    }
    h.gl.BindTexture(hostgl::TEXTURE_2D, h.input);
    h.gl.PixelStorei(hostgl::UNPACK_ALIGNMENT, 1);
    h.gl.TexImage2D(hostgl::TEXTURE_2D, 0, static_cast<hostgl::Int>(hostgl::RGBA8), picture.width,
                    picture.height, 0, hostgl::RGBA, hostgl::UNSIGNED_BYTE, rows.data());
    h.gl.BindTexture(hostgl::TEXTURE_2D, 0);
    h.inputWidth = picture.width;
    h.inputHeight = picture.height;
}

void ReleaseOutput() {
    WebHost& h = *g_host;
    if (h.outputFramebuffer) h.gl.DeleteFramebuffers(1, &h.outputFramebuffer);
    if (h.output) h.gl.DeleteTextures(1, &h.output);
    h.output = h.outputFramebuffer = 0;
}

// A new instance for a new output size: the driver sends every value again.
bool Instantiate(int width, int height) {
    WebHost& h = *g_host;
    if (h.instance) h.library.Deinstantiate(h.instance);
    ReleaseOutput();
    h.width = width;
    h.height = height;
    // An 8-bit target of the host's own, as fxhost renders into, read back
    // for snapshots and shown on the canvas by a blit.
    if (hostgl::MakeColorTarget(h.gl, width, height, hostgl::RGBA8, hostgl::UNSIGNED_BYTE,
                                &h.output, &h.outputFramebuffer) != hostgl::FRAMEBUFFER_COMPLETE)
        return false;
    h.instance = h.library.Instantiate(width, height);
    h.driver->Attach(h.instance);
    return h.instance != nullptr;
}

nlohmann::json ParamsJson() {
    const WebHost& h = *g_host;
    nlohmann::json list = nlohmann::json::array();
    for (const ParamControl& control : ParamControls(h.params)) {
        const HostParam& p = h.params[control.index];
        static const char* const kKinds[] = {"slider", "integer", "options", "toggle",
                                             "colour", "event",   "none"};
        list.push_back({{"index", p.index},
                        {"name", p.name},
                        {"kind", kKinds[static_cast<int>(control.kind)]},
                        {"group", p.group},
                        {"default", p.defaultValue},
                        {"min", p.min},
                        {"max", p.max},
                        {"options", p.options}});
    }
    return list;
}

void SetValue(int index, float value) {
    WebHost& h = *g_host;
    if (index < 0 || static_cast<std::size_t>(index) >= h.params.size()) return;
    const float conformed = Conform(h.params[static_cast<std::size_t>(index)], value);
    h.values[static_cast<std::size_t>(index)] = conformed;
    h.driver->Set(index, conformed);
}

}  // namespace

extern "C" {

// Opens the effect on the page's canvas (#canvas) at width × height; 0 when it runs.
EMSCRIPTEN_KEEPALIVE int sr_open(int width, int height) {
    if (g_host) return 0;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = true;
    attributes.premultipliedAlpha = true;
    attributes.antialias = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.preserveDrawingBuffer = true;  // the snapshot reads what is shown
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS)
        return 1;
    // The effect renders into float targets, which WebGL2 makes renderable
    // and blendable only through these.
    for (const char* extension : {"EXT_color_buffer_float", "EXT_color_buffer_half_float",
                                  "OES_texture_float_linear", "EXT_float_blend",
                                  "KHR_parallel_shader_compile"})
        emscripten_webgl_enable_extension(context, extension);

    g_host = new WebHost;
    WebHost& h = *g_host;
    hostgl::Load(h.gl, platform::GLProcAddress);  // the desktop-only readbacks stay null
    std::string error;
    if (!h.library.Load(platform::PluginFileName(), &error)) return 2;
    h.params = h.library.QueryParams();
    h.values = DefaultValues(h.params);
    h.driver = std::make_unique<FrameDriver>(h.library, h.gl);
    return Instantiate(width, height) ? 0 : 3;
}

EMSCRIPTEN_KEEPALIVE int sr_resize(int width, int height) {
    return Instantiate(width, height) ? 0 : 1;
}

// The plug-in's ID, its controls in parameter order (each colour triple as
// one) and every parameter's name by index: JSON.
EMSCRIPTEN_KEEPALIVE const char* sr_params() {
    nlohmann::json names = nlohmann::json::array();
    for (const HostParam& p : g_host->params) names.push_back(p.name);
    return Answer(nlohmann::json{{"id", g_host->library.info().uniqueId},
                                 {"controls", ParamsJson()},
                                 {"names", names}}
                      .dump());
}

EMSCRIPTEN_KEEPALIVE void sr_set(int index, float value) { SetValue(index, value); }

EMSCRIPTEN_KEEPALIVE float sr_value(int index) {
    const WebHost& h = *g_host;
    if (index < 0 || static_cast<std::size_t>(index) >= h.values.size()) return NAN;
    return h.values[static_cast<std::size_t>(index)];
}

// The plug-in's own text for a value (code 7).
EMSCRIPTEN_KEEPALIVE const char* sr_display(int index) {
    return Answer(g_host->library.ParamDisplay(g_host->instance, static_cast<FFUInt32>(index)));
}

// A picture in straight alpha, rows top to bottom.
EMSCRIPTEN_KEEPALIVE void sr_input(const std::uint8_t* rgba, int width, int height) {
    Image picture;
    picture.Resize(width, height);
    std::copy_n(rgba, picture.rgba.size(), picture.rgba.begin());
    Premultiply(picture);
    Upload(std::move(picture));
}

// The built-in performer at time t, the output's size.
EMSCRIPTEN_KEEPALIVE void sr_performer(double t) {
    Upload(MakePerformer(g_host->width, g_host->height, t));
}

// fxhost's --key defaults, for the page's controls: JSON.
EMSCRIPTEN_KEEPALIVE const char* sr_key_defaults() {
    const ChromaKey key;
    return Answer(nlohmann::json{{"color", {key.color[0], key.color[1], key.color[2]}},
                                 {"similarity", key.similarity},
                                 {"smoothness", key.smoothness},
                                 {"min", kKeyKnobMin},
                                 {"max", kKeyKnobMax}}
                      .dump());
}

// The key on (colour 0..1, knobs in OBS's units) or off; 0 when it runs.
EMSCRIPTEN_KEEPALIVE int sr_key(int on, float r, float g, float b, float similarity,
                                float smoothness) {
    WebHost& h = *g_host;
    h.keyOn = false;
    h.keyPass.Release();
    if (!on) return 0;
    h.key.color[0] = r;
    h.key.color[1] = g;
    h.key.color[2] = b;
    h.key.similarity = std::clamp(similarity, kKeyKnobMin, kKeyKnobMax);
    h.key.smoothness = std::clamp(smoothness, kKeyKnobMin, kKeyKnobMax);
    std::string error;
    h.keyOn = h.keyPass.Create(h.key, platform::GLProcAddress, h.gl, &error);
    return h.keyOn ? 0 : 1;
}

// A typed tempo (0: none, the effect keeps its own clock); 0 when taken.
EMSCRIPTEN_KEEPALIVE int sr_tempo(double bpm) {
    WebHost& h = *g_host;
    if (bpm <= 0.0) {
        h.tempoOn = false;
        return 0;
    }
    if (!h.tempo.SetBpm(bpm)) return 1;
    h.tempoOn = true;
    return 0;
}

// A tap at wall-clock now and host time t (seconds); answers the tempo.
EMSCRIPTEN_KEEPALIVE double sr_tap(double now, double t) {
    WebHost& h = *g_host;
    h.tempo.Tap(now, t);
    h.tempoOn = true;
    return h.tempo.bpm();
}

// One frame at host time t: the beat given (bpm above 0, as the reference
// renders send it), else the typed or tapped tempo's, else none; sendTime 0
// sends no time call, as a fixed-step render sends none. Answers code 17's
// result; the picture is then shown on the canvas.
EMSCRIPTEN_KEEPALIVE int sr_frame(double t, int sendTime, float bpm, float barPhase) {
    WebHost& h = *g_host;
    if (!h.instance || !h.input) return static_cast<int>(FF_FAIL);
    const unsigned input = h.keyOn ? h.keyPass.Apply(h.input, h.inputWidth, h.inputHeight) : h.input;
    HostFrame frame = HostFrame::Into(input, h.inputWidth, h.inputHeight, h.outputFramebuffer,
                                      h.width, h.height);
    if (bpm > 0.0f)
        frame.beat = HostBeat{bpm, barPhase};
    else if (h.tempoOn)
        frame.beat = h.tempo.BeatAt(t);
    if (sendTime) frame.time = t;
    const FFUInt32 result = h.driver->Frame(frame);
    h.gl.BindFramebuffer(hostgl::READ_FRAMEBUFFER, h.outputFramebuffer);
    h.gl.BindFramebuffer(hostgl::DRAW_FRAMEBUFFER, 0);
    h.gl.BlitFramebuffer(0, 0, h.width, h.height, 0, 0, h.width, h.height,
                         hostgl::COLOR_BUFFER_BIT, hostgl::NEAREST);
    h.gl.BindFramebuffer(hostgl::FRAMEBUFFER, 0);
    return static_cast<int>(result);
}

// Waits until the last frame is drawn: one pixel read back, which WebGL
// cannot answer before the GPU is done (glFinish returns at once there).
EMSCRIPTEN_KEEPALIVE void sr_sync() {
    WebHost& h = *g_host;
    std::uint8_t pixel[4];
    h.gl.BindFramebuffer(hostgl::FRAMEBUFFER, h.outputFramebuffer);
    h.gl.ReadPixels(0, 0, 1, 1, hostgl::RGBA, hostgl::UNSIGNED_BYTE, pixel);
    h.gl.BindFramebuffer(hostgl::FRAMEBUFFER, 0);
}

// The last frame as the host's premultiplied bytes, rows top to bottom, into
// out (width × height × 4).
EMSCRIPTEN_KEEPALIVE void sr_read(std::uint8_t* out) {
    WebHost& h = *g_host;
    const std::size_t stride = static_cast<std::size_t>(h.width) * 4;
    std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(h.height));
    h.gl.BindFramebuffer(hostgl::FRAMEBUFFER, h.outputFramebuffer);
    h.gl.PixelStorei(hostgl::PACK_ALIGNMENT, 1);
    h.gl.ReadPixels(0, 0, h.width, h.height, hostgl::RGBA, hostgl::UNSIGNED_BYTE, rows.data());
    h.gl.BindFramebuffer(hostgl::FRAMEBUFFER, 0);
    for (int y = 0; y < h.height; ++y)
        std::copy_n(&rows[static_cast<std::size_t>(h.height - 1 - y) * stride], stride,
                    out + static_cast<std::size_t>(y) * stride);
}

// Every value as preset text, which fxhost --preset reads.
EMSCRIPTEN_KEEPALIVE const char* sr_preset_text() {
    return Answer(PresetText(g_host->params, g_host->values, g_host->modulate));
}

// A preset's text read by fxhost's rules and applied over the defaults:
// JSON {ok, error, warnings}.
EMSCRIPTEN_KEEPALIVE const char* sr_load_preset(const char* text, const char* file) {
    WebHost& h = *g_host;
    Look look;
    std::string error;
    const bool ok = ReadPresetText(text, file, h.params, look, &error);
    if (ok) {
        const std::vector<float> values = LookValues(h.params, look);
        for (std::size_t i = 0; i < values.size(); ++i) SetValue(static_cast<int>(i), values[i]);
        h.modulate = look.modulate;
    }
    return Answer(nlohmann::json{{"ok", ok}, {"error", error}, {"warnings", look.warnings}}.dump());
}

}  // extern "C"
