#include "obs/ffgl_filter.h"

#include <obs-module.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/core/beat_hint.h"
#include "host/core/beat_source.h"
#include "host/core/host_gl.h"
#include "host/core/param_settings.h"
#include "host/core/tempo_range.h"
#include "host/platform/platform.h"
#include "obs/audio_beat.h"
#include "obs/control_layout.h"
#include "obs/default_library.h"
#include "obs/effect_instance.h"
#include "obs/filter_properties.h"
#include "obs/filter_settings.h"
#include "obs/library_cache.h"
#include "obs/look_file.h"
#include "obs/modulation_slots.h"
#include "obs/source_capture.h"

namespace {

struct LoadedEffect {
    std::shared_ptr<PluginLibrary> library;
    std::vector<HostParam> params;
    ParamDescriptions descriptions;
    std::vector<Control> controls;
    std::string status;
    bool failed = false;
};

struct FfglFilter {
    obs_source_t* context = nullptr;

    // Written by update (UI thread), read by the render: under mutex. Lock
    // order: the graphics context first, then mutex.
    std::mutex mutex;
    std::string path;
    LoadedEffect effect;
    std::vector<float> values;

    // The graphics thread's own.
    std::shared_ptr<PluginLibrary> running;
    EffectInstance instance;
    SourceCapture capture;
    // The show core and the source it listens to; its own lock: OBS's audio
    // thread feeds it.
    AudioBeat audio;
    uint32_t refusedCx = 0, refusedCy = 0;  // a size the effect would not instantiate at
};

// An empty setting counts as unset, so clearing the path field brings back the default library
// instead of trying to load "".
std::string LibraryPath(obs_data_t* settings) {
    const char* path = obs_data_get_string(settings, kLibraryPathKey);
    return path && *path ? path : DefaultLibraryPath();
}

void LogFromEffect(char* message) { blog(LOG_INFO, "[FFGL Effect] effect: %s", message); }

LoadedEffect LoadEffect(const std::string& path) {
    LoadedEffect effect;
    std::string error;
    platform::ShareWindowSystemLibraries();
    effect.library = AcquireLibrary(path, &error);
    if (!effect.library) {
        effect.failed = true;
        effect.status = "Not loaded: " + (error.empty() ? path : error) +
                        " (the source passes through unchanged)";
        return effect;
    }
    // The effect's own messages (shader build failures) belong in OBS's log.
    using SetLog = void (*)(PFNLog);
    if (auto setLog = reinterpret_cast<SetLog>(effect.library->Symbol("SetLogCallback")))
        setLog(LogFromEffect);
    effect.params = effect.library->QueryParams();
    const std::string& id = effect.library->info().uniqueId;
    if (!effect.descriptions.Load(DescriptionFiles(ModuleFolder()), id, &error))
        blog(LOG_WARNING, "[FFGL Effect] %s", error.c_str());
    effect.controls = LayoutControls(effect.params, effect.descriptions);
    const HostPluginInfo& info = effect.library->info();
    effect.status = info.name + " " + std::to_string(info.versionMajor) + "." +
                    std::to_string(info.versionMinor) + ": " + info.description;
    return effect;
}

const char* GetName(void*) { return obs_module_text("FFGLEffect"); }

void Update(void* data, obs_data_t* settings) {
    auto* f = static_cast<FfglFilter*>(data);
    const std::string path = LibraryPath(settings);
    std::lock_guard<std::mutex> lock(f->mutex);
    if (path != f->path || !f->effect.library) {
        f->path = path;
        f->effect = LoadEffect(path);
        if (f->effect.failed) blog(LOG_WARNING, "[FFGL Effect] %s", f->effect.status.c_str());
        else blog(LOG_INFO, "[FFGL Effect] loaded %s", path.c_str());
    }
    SetControlDefaults(settings, f->effect.controls);
    f->values = ReadControlValues(settings, f->effect.controls, f->effect.params);
    f->audio.SetTempo(obs_data_get_double(settings, kBpmKey));
    std::vector<std::string> problems;
    f->audio.SetModulations(ReadModulationSlots(settings, f->effect.params, &problems), f->effect.params);
    for (const std::string& problem : problems) blog(LOG_WARNING, "[FFGL Effect] %s", problem.c_str());
    const char* beatSource = obs_data_get_string(settings, kBeatSourceKey);
    f->audio.Follow(beatSource ? beatSource : "");
}

void* Create(obs_data_t* settings, obs_source_t* source) {
    auto* f = new FfglFilter;
    f->context = source;
    Update(f, settings);
    return f;
}

// Takes the graphics context first and the mutex inside it, the order the struct prescribes. The
// instance stops while its library is still held, then both shared references to that library go
// before the context is left.
void Destroy(void* data) {
    auto* f = static_cast<FfglFilter*>(data);
    // The instance, its textures and (for the last user) the library's
    // de-initialise all release GL objects: inside OBS's context.
    obs_enter_graphics();
    f->instance.Stop();
    f->capture.Release();
    f->running.reset();
    {
        // The settings side holds a second reference to the library. If this is the last one, the
        // library is released here, still inside the context, leaving nothing of it for delete to
        // release.
        std::lock_guard<std::mutex> lock(f->mutex);
        f->effect = LoadedEffect();
    }
    obs_leave_graphics();
    delete f;
}

void GetDefaults(obs_data_t* settings) {
    obs_data_set_default_string(settings, kLibraryPathKey, DefaultLibraryPath().c_str());
    obs_data_set_default_double(settings, kBpmKey, kDefaultTempo);
    obs_data_set_default_string(settings, kBeatSourceKey, "");
    SetModulationDefaults(settings);
}

// Uses a temporary load that is dropped on return; the filter keeps its current effect until
// Update runs. Returning true tells OBS to rebuild the displayed sheet.
bool LibraryChanged(void*, obs_properties_t* props, obs_property_t*, obs_data_t* settings) {
    // The sheet follows the library being chosen, before update applies it.
    const LoadedEffect effect = LoadEffect(LibraryPath(settings));
    RemoveEffectControls(props);
    AddEffectControls(props, effect.controls, effect.status, effect.failed);
    return true;
}

// What the beat from audio is doing, and whether the effect can show it.
std::string BeatStatus(FfglFilter& f) {
    std::string status = f.audio.Status();
    if (!f.audio.Following()) return status;
    std::lock_guard<std::mutex> lock(f.mutex);
    const std::string hidden = BeatHiddenHint(f.effect.descriptions, f.effect.params, f.values, false);
    return hidden.empty() ? status : status + "; " + hidden;
}

// The file chooser's filter: effect libraries as this system names them.
const std::string kEffectFileFilter =
    std::string("FFGL effect (") + platform::LibraryFilePattern() + ")";
// The slider's label: the tempos it sends, and what it means below them.
const std::string kTempoLabel = "Tempo (" + kTempoRange.Text() + "; 0: none)";

// A look file chosen to load or to save as: done at once, then the field is
// emptied so the same file can be chosen again.
bool LookChosen(void* data, obs_properties_t*, obs_property_t* property, obs_data_t* settings) {
    auto* f = static_cast<FfglFilter*>(data);
    const char* key = obs_property_name(property);
    const char* chosen = obs_data_get_string(settings, key);
    if (!f || !chosen || !*chosen) return false;
    const std::string path = chosen;
    std::string error;
    bool done = false;
    {
        std::lock_guard<std::mutex> lock(f->mutex);
        done = std::string(key) == kLoadLookKey
                   ? LoadLook(path, settings, f->effect.controls, f->effect.params, &error)
                   : SaveLook(path, settings, f->effect.controls, f->effect.params, &error);
    }
    if (done) blog(LOG_INFO, "[FFGL Effect] %s look %s", std::string(key) == kLoadLookKey ? "loaded" : "saved", path.c_str());
    else blog(LOG_WARNING, "[FFGL Effect] %s", error.c_str());
    obs_data_set_string(settings, key, "");
    return true;
}

obs_properties_t* GetProperties(void* data) {
    auto* f = static_cast<FfglFilter*>(data);
    obs_properties_t* props = obs_properties_create();
    obs_property_t* path = obs_properties_add_path(
        props, kLibraryPathKey, "Effect library", OBS_PATH_FILE, kEffectFileFilter.c_str(), nullptr);
    obs_property_set_modified_callback2(path, LibraryChanged, f);
    obs_property_t* bpm =
        obs_properties_add_float_slider(props, kBpmKey, kTempoLabel.c_str(),
                                        kTempoSliderRange.slowest, kTempoSliderRange.fastest, 0.1);
    obs_property_float_set_suffix(bpm, " BPM");
    if (f) AddBeatSourceList(props, BeatStatus(*f));
    // The same look files as fxhost render --preset and the view's presets.
    obs_property_t* load = obs_properties_add_path(props, kLoadLookKey, "Load a look", OBS_PATH_FILE,
                                                   "Look (*.json)", nullptr);
    obs_property_set_modified_callback2(load, LookChosen, f);
    obs_property_t* save = obs_properties_add_path(props, kSaveLookKey, "Save the look as", OBS_PATH_FILE_SAVE,
                                                   "Look (*.json)", nullptr);
    obs_property_set_modified_callback2(save, LookChosen, f);
    if (f) {
        std::lock_guard<std::mutex> lock(f->mutex);
        AddEffectControls(props, f->effect.controls, f->effect.status, f->effect.failed);
    }
    return props;
}

// Ignores the spaces OBS offers: the output is declared as SRGB whatever the source could supply,
// in line with the 8-bit texture the effect draws into.
enum gs_color_space ColorSpace(void*, size_t, const enum gs_color_space*) { return GS_CS_SRGB; }

// The host's GL table, filled once, on the graphics thread the first time a
// filter renders; null when an entry point is missing. OBS's window-system
// libraries are shared first, so the lookup finds OBS's context.
const hostgl::Api* HostGL() {
    static hostgl::Api api;
    static const bool complete =
        (platform::ShareWindowSystemLibraries(), hostgl::Load(api, platform::GLProcAddress));
    return complete ? &api : nullptr;
}

bool RenderEffect(FfglFilter* f, uint32_t cx, uint32_t cy) {
    if (gs_get_device_type() != GS_DEVICE_OPENGL) return false;
    const hostgl::Api* gl = HostGL();
    if (!gl) return false;

    std::vector<float> values;
    std::shared_ptr<PluginLibrary> library;
    {
        std::lock_guard<std::mutex> lock(f->mutex);
        library = f->effect.library;
        values = f->values;
    }
    if (library != f->running) {
        f->instance.Stop();
        f->running = library;
        f->refusedCx = f->refusedCy = 0;
    }
    if (!f->running || !cx || !cy) return false;
    if (cx == f->refusedCx && cy == f->refusedCy) return false;
    if (!f->capture.Capture(f->context, cx, cy)) return false;

    const int width = static_cast<int>(cx), height = static_cast<int>(cy);
    if (!f->instance.Started() || f->instance.Width() != width || f->instance.Height() != height) {
        if (!f->instance.Start(*f->running, *gl, width, height)) {
            f->refusedCx = cx;
            f->refusedCy = cy;
            blog(LOG_WARNING, "[FFGL Effect] the effect could not create an instance at %ux%u", cx,
                 cy);
            return false;
        }
    }
    EffectFrame frame;
    frame.input = GLName(f->capture.Input());
    frame.output = GLName(f->capture.Output());
    frame.width = width;
    frame.height = height;
    // A parameter with no control (NaN) is left as the effect has it.
    std::vector<ParamSetting> controls;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!std::isnan(values[i])) controls.push_back({static_cast<FFUInt32>(i), values[i]});
    const FrameInputs inputs = f->audio.Frame(obs_get_video_frame_time(), std::move(controls));
    if (!f->instance.Render(frame, inputs)) return false;
    f->capture.DrawOutput();
    return true;
}

void VideoRender(void* data, gs_effect_t*) {
    auto* f = static_cast<FfglFilter*>(data);
    obs_source_t* target = obs_filter_get_target(f->context);
    // A filter without a target gets size 0 x 0, which RenderEffect turns down, leading to the
    // skip below.
    const uint32_t cx = target ? obs_source_get_base_width(target) : 0;
    const uint32_t cy = target ? obs_source_get_base_height(target) : 0;
    // Whatever stops the effect, the source is still shown.
    if (!RenderEffect(f, cx, cy)) obs_source_skip_video_filter(f->context);
}

// Value-initialised, so every callback not set here is null, which OBS takes as not provided.
obs_source_info MakeInfo() {
    obs_source_info info{};
    info.id = "ffgl_effect_filter";
    info.type = OBS_SOURCE_TYPE_FILTER;
    info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_SRGB;
    info.get_name = GetName;
    info.create = Create;
    info.destroy = Destroy;
    info.update = Update;
    info.get_defaults = GetDefaults;
    info.get_properties = GetProperties;
    info.video_render = VideoRender;
    info.video_get_color_space = ColorSpace;
    return info;
}

}  // namespace

// The static is built once, on first use, and the reference stays valid for the life of the
// process.
const obs_source_info& FfglFilterInfo() {
    static const obs_source_info info = MakeInfo();
    return info;
}
