/*
 * Ties the host's calls to an effect's parameters, beat, clock and GL state. The Add methods all
 * end in Declare, which enters a parameter both in params_ and in the base class's list under one
 * index, and FinishParams closes the declarations. InitGL must succeed before ProcessOpenGL will
 * render. Each accepted frame then advances the clock, passes that step to the beat, fills a
 * FrameContext and calls RenderFrame between the draw context's begin and end. DeInitGL releases
 * what InitGL created.
 */
#include "framework/fx_plugin.h"

namespace fx {

FxPlugin::FxPlugin() {
    SetMinInputs(1);
    SetMaxInputs(1);
    SetTimeSupported(true);
}

int FxPlugin::Declare(ParamRecord record, float defaultValue, const char* group) {
    const int index = params_.Add(std::move(record), defaultValue);
    // The argument has been moved from, so the name, kind and limits are read back from the stored
    // record.
    const ParamRecord& r = params_.Record(static_cast<std::size_t>(index));
    const auto at = static_cast<FFUInt32>(index);

    SetParamInfo(at, r.name.c_str(), HostTypeOf(r.kind), defaultValue);
    // The host must read the real default, whatever the declaration kept.
    SetParamDefault(at, defaultValue);
    // Other kinds keep the 0 to 1 range that FFGLParamInfo starts with; an option is described to
    // the host by its elements instead.
    if (r.kind == ParamKind::Float) SetParamRange(at, r.min, r.max);
    if (r.kind == ParamKind::Option) SetParamElements(at, r.optionNames);
    if (group) SetParamGroup(at, group);
    return index;
}

int FxPlugin::AddFloatParam(const char* name, float defaultValue, float min, float max,
                            const char* group) {
    return Declare(ParamRecord{ParamKind::Float, name, min, max, {}}, defaultValue, group);
}

int FxPlugin::AddOptionParam(const char* name, std::initializer_list<const char*> options,
                             int defaultPosition, const char* group) {
    return AddOptionParam(name, std::vector<std::string>(options.begin(), options.end()),
                          defaultPosition, group);
}

int FxPlugin::AddOptionParam(const char* name, std::vector<std::string> names,
                             int defaultPosition, const char* group) {
    // The maximum is the last position, so four names give 3. It is worked out before the names
    // are moved into the record.
    const float max = static_cast<float>(names.size()) - 1.0f;
    return Declare(ParamRecord{ParamKind::Option, name, 0.0f, max, std::move(names)},
                   static_cast<float>(defaultPosition), group);
}

int FxPlugin::AddToggleParam(const char* name, bool defaultValue, const char* group) {
    return Declare(ParamRecord{ParamKind::Toggle, name, 0.0f, 1.0f, {}},
                   defaultValue ? 1.0f : 0.0f, group);
}

int FxPlugin::AddColorParam(const char* name, float red, float green, float blue,
                            const char* group) {
    const std::string base = name;
    // A colour takes three parameters: "tint" becomes "tint", "tint_green" and "tint_blue". The
    // declaration order matters because the caller gets back only the index of the red one.
    const int index = Declare(ParamRecord{ParamKind::ColorRed, base, 0.0f, 1.0f, {}}, red, group);
    Declare(ParamRecord{ParamKind::ColorGreen, base + "_green", 0.0f, 1.0f, {}}, green, group);
    Declare(ParamRecord{ParamKind::ColorBlue, base + "_blue", 0.0f, 1.0f, {}}, blue, group);
    return index;
}

void FxPlugin::FinishParams() { params_.Finish(); }

const char* FxPlugin::GetParameterDisplay(FFUInt32 index) { return params_.Display(index); }

FFUInt32 FxPlugin::SetFloatParameter(FFUInt32 index, float value) {
    return params_.Set(index, value);
}

// No parameter of this framework has a text type.
FFUInt32 FxPlugin::SetTextParameter(FFUInt32, const char*) { return FF_FAIL; }

float FxPlugin::GetFloatParameter(FFUInt32 index) { return params_.Get(index); }

const char* FxPlugin::GetTextParameter(FFUInt32 index) {
    return index < params_.Count() ? "" : nullptr;
}

// The host's time is accepted but not used: effect time comes from clock_, which ProcessOpenGL
// advances by a bounded step.
FFUInt32 FxPlugin::SetTime(double) { return FF_SUCCESS; }

void FxPlugin::SetBeatInfo(float bpm, float barPhase) { beat_.SetHostBeat(bpm, barPhase); }

FFUInt32 FxPlugin::InitGL(const FFGLViewportStruct* viewport) {
    // If this fails, no effect resources exist yet, so the method returns without any release.
    if (!drawContext_.CreateVertexArray()) return FF_FAIL;
    if (CreateGLResources()) {
        glReady_ = true;
        resourcesReady_ = true;
        if (viewport) viewport_ = *viewport;
        return FF_SUCCESS;
    }
    // CreateGLResources may have stopped halfway, so ReleaseGLResources must cope with a partly
    // built set. Both ready flags stay false, which keeps ProcessOpenGL from rendering.
    ReleaseGLResources();
    drawContext_.ReleaseVertexArray();
    return FF_FAIL;
}

FFUInt32 FxPlugin::DeInitGL() {
    // The flag guards against a second release, since this method also runs after a failed InitGL
    // that has already cleaned up. The effect's resources go before the vertex array, the reverse
    // of their creation.
    if (resourcesReady_) ReleaseGLResources();
    resourcesReady_ = false;
    drawContext_.ReleaseVertexArray();
    glReady_ = false;
    return FF_SUCCESS;
}

FFUInt32 FxPlugin::ProcessOpenGL(ProcessOpenGLStruct* frame) {
    if (!glReady_ || !frame) return FF_FAIL;
    if (frame->numInputTextures == 0 || !frame->inputTextures) return FF_FAIL;
    const FFGLTextureStruct* input = frame->inputTextures[0];
    // All the rejections come before the clock is advanced, so a refused frame moves neither
    // effect time, beat nor frame index.
    if (!input || input->Handle == 0 || input->Width == 0 || input->Height == 0) return FF_FAIL;

    const FrameStep step = clock_.Advance();

    FrameContext ctx{};
    ctx.inputTexture = input->Handle;
    // The image may fill only part of its texture: 1920 pixels in a texture 2048 wide give a maxU
    // of 0.9375, the right edge for sampling. A hardware size of zero counts as unknown and avoids
    // a division by zero.
    ctx.maxU = input->HardwareWidth
                   ? static_cast<float>(input->Width) / static_cast<float>(input->HardwareWidth)
                   : 1.0f;
    ctx.maxV = input->HardwareHeight
                   ? static_cast<float>(input->Height) / static_cast<float>(input->HardwareHeight)
                   : 1.0f;
    ctx.inputWidth = input->Width;
    ctx.inputHeight = input->Height;
    // Width and height fall back to the input's size independently, each when its viewport value
    // is zero.
    ctx.width = viewport_.width ? viewport_.width : input->Width;
    ctx.height = viewport_.height ? viewport_.height : input->Height;
    ctx.time = step.time;
    ctx.dt = step.dt;
    ctx.bpm = beat_.tempo();
    // Post-increment gives the first accepted frame index 0.
    ctx.frameIndex = frameCounter_++;

    // The beat advances by the same bounded step as effect time, so the two stay in pace after a
    // stall. It takes the double rather than the float dt, which would add rounding error on each
    // frame.
    const BeatState beat = beat_.Update(step.step);
    ctx.barPhase = beat.barPhase;
    ctx.beatPos = beat.beatPos;
    ctx.newBeat = beat.newBeat;
    ctx.newBar = beat.newBar;

    // The output size is a fallback that stands if the query below writes nothing.
    GLint savedViewport[4] = {0, 0, static_cast<GLint>(ctx.width),
                              static_cast<GLint>(ctx.height)};
    // The viewport has to be read before BeginFrame and RenderFrame get a chance to change it; it
    // is put back after EndFrame so that the host's own drawing is not affected.
    glGetIntegerv(GL_VIEWPORT, savedViewport);

    drawContext_.BeginFrame(frame->HostFBO);
    RenderFrame(ctx);
    drawContext_.EndFrame();
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    return FF_SUCCESS;
}

}  // namespace fx
