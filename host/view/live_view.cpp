#include "host/view/live_view.h"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "host/core/param_settings.h"
#include "host/media/png_io.h"
#include "host/core/fit_rect.h"
#include "host/core/preset_lookup.h"
#include "host/view/live_input.h"
#include "host/view/panel_layout.h"
#include "host/view/preset_store.h"

namespace {

// The view's stage grey, the same as render's default background.
constexpr float kBackdrop[3] = {24.0f / 255.0f, 24.0f / 255.0f, 28.0f / 255.0f};

// The whole window as drawn (the back buffer before it is shown), opaque.
bool WriteWindowShot(const hostgl::Api& gl, int width, int height, const std::string& path,
                     std::string* error) {
    if (!CheckOutputFolder(path, error)) return false;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 4);
    gl.BindFramebuffer(hostgl::FRAMEBUFFER, 0);
    gl.PixelStorei(hostgl::PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, hostgl::RGBA, hostgl::UNSIGNED_BYTE, rows.data());
    gl.PixelStorei(hostgl::PACK_ALIGNMENT, 4);
    Image image;
    image.Resize(width, height);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.data() + static_cast<std::size_t>(height - 1 - y) * stride, stride,
                    image.rgba.data() + static_cast<std::size_t>(y) * stride);
    return WritePng(path, image, false, error);
}

}  // namespace

bool LiveView::Setup(std::string* error) {
    const std::string title = "fxhost view: " + plugin_.info().name;
    if (!window_.Open(o_.windowWidth, o_.windowHeight, title, error)) return false;
    if (!hostgl::Load(gl_, ViewWindow::GetProc) || !viewgl::Load(vgl_, ViewWindow::GetProc)) {
        if (error) *error = "the window's OpenGL context lacks functions the view needs";
        return false;
    }
    if (!picture_.Create(gl_, vgl_, error)) return false;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // the layout is fixed; nothing to remember
    ImGui::StyleColorsDark();
    ImGui_ImplGlfw_InitForOpenGL(window_.handle(), true);
    ImGui_ImplOpenGL3_Init("#version 410 core");
    imgui_ = true;
    // A script runs as fast as frames render: tests should not wait for the display's refresh.
    if (!o_.script.empty()) window_.SetVsync(false);
    session_ = std::make_unique<EffectSession>(plugin_, gl_);
    return true;
}

void LiveView::Teardown() {
    std::string error;
    if (recorder_.recording() && !recorder_.Stop(&error)) std::cerr << "fxhost: " << error << "\n";
    input_.reset();
    if (session_) session_->Stop();
    session_.reset();
    if (window_.handle()) {
        timer_.Release(vgl_);
        picture_.Release(gl_, vgl_);
    }
    if (imgui_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplGlfw_Shutdown();
        ImGui::DestroyContext();
        imgui_ = false;
    }
    window_.Close();
}

void LiveView::Say(const std::string& message) {
    std::cerr << "fxhost: " << message << "\n";
    state_.status = message;
}

// The effect renders at the fixed --size, or at the picture area's size,
// following the window: code 23 keeps the instance (and its motion) going.
bool LiveView::EnsureEffectSize(std::string* error) {
    int w = o_.width, h = o_.height;
    const bool minimised = window_.framebufferWidth() <= 0 || window_.framebufferHeight() <= 0;
    // A minimised window has no picture area: the effect keeps its size.
    if (minimised && session_->instance()) return true;
    if (w <= 0 || h <= 0) {
        w = std::max(kMinimumSide, window_.framebufferWidth() - ParamPanel::kWidth);
        h = std::max(kMinimumSide, window_.framebufferHeight());
    }
    if (session_->instance() && w == session_->width() && h == session_->height()) return true;
    const bool started = session_->instance() != nullptr;
    if (started ? !session_->Resize(w, h, error) : !session_->Start(w, h, error)) return false;
    figures_.width = w;
    figures_.height = h;
    // The performer and videos are drawn at the effect's size.
    if (started || !input_) OpenInput(state_.inputSource, !started);
    return true;
}

void LiveView::OpenInput(const std::string& source, bool fatal) {
    std::string error;
    std::unique_ptr<FrameInput> input = OpenLiveInput(source, session_->width(), session_->height(),
                                                      o_.fps > 0.0 ? o_.fps : 30.0, &error);
    if (!input) {
        Say(error);
        if (fatal) {
            quit_ = true;
            ++failures_;
        }
        return;
    }
    input_ = std::move(input);
    state_.inputSource = source;
    if (!source.empty()) Say("input: " + source);
}

namespace {

// What each key asks for.
bool KeyAction(int key, ViewAction& action) {
    switch (key) {
        case GLFW_KEY_SPACE: action.kind = ViewAction::kTogglePlay; return true;
        case GLFW_KEY_PERIOD:
        case GLFW_KEY_RIGHT: action.kind = ViewAction::kStep; return true;
        case GLFW_KEY_T: action.kind = ViewAction::kTap; return true;
        case GLFW_KEY_A: action.kind = ViewAction::kToggleFollowAudio; return true;
        case GLFW_KEY_S: action.kind = ViewAction::kScreenshot; return true;
        case GLFW_KEY_R: action.kind = ViewAction::kRecordToggle; return true;
        case GLFW_KEY_O: action.kind = ViewAction::kToggleOverlay; return true;
        case GLFW_KEY_ESCAPE: action.kind = ViewAction::kQuit; return true;
        default: return false;
    }
}

}  // namespace

void LiveView::HandleKeys() {
    for (const std::string& path : window_.TakeDrops())
        PerformOrSay(ViewAction{ViewAction::kInput, path, 0.0, 0});
    const std::vector<int> keys = window_.TakeKeys();
    // Keys typed into the panel's text fields are the panel's.
    if (imgui_ && ImGui::GetIO().WantCaptureKeyboard) return;
    for (int key : keys) {
        ViewAction action;
        if (KeyAction(key, action)) PerformOrSay(action);
    }
}

void LiveView::PerformOrSay(const ViewAction& action) {
    std::string error;
    // Some failures are told as they happen (an input that will not open).
    if (!Perform(action, &error) && error != state_.status) Say(error);
}

bool LiveView::Screenshot(std::string path, std::string* error) {
    if (path.empty()) path = TimestampedName("view-shot", ".png");
    Image output;
    session_->ReadOutput(output);
    if (!WriteScreenshot(path, output, error)) return false;
    Say("wrote " + std::filesystem::absolute(path).string());
    return true;
}

bool LiveView::ToggleRecord(std::string path, std::string* error) {
    if (path.empty()) path = TimestampedName("view-recording", ".mp4");
    if (recorder_.recording()) {
        const std::string written = recorder_.path();
        const bool ok = recorder_.Stop(error);
        state_.recording = false;
        if (ok) Say("wrote " + std::filesystem::absolute(written).string());
        return ok;
    }
    if (!recorder_.Start(path, session_->width(), session_->height(), o_.fps > 0.0 ? o_.fps : 30.0,
                         error))
        return false;
    state_.recording = true;
    Say("recording to " + std::filesystem::absolute(path).string());
    return true;
}

bool LiveView::Perform(const ViewAction& a, std::string* error) {
    switch (a.kind) {
        case ViewAction::kSet: {
            SettingResult resolved;
            if (!ResolveSetting(params_, a.text, resolved, error)) return false;
            for (const ParamSetting& s : resolved.settings) state_.values[s.index] = s.value;
            return true;
        }
        // A tempo given by hand wins over the music's until following is switched back on.
        case ViewAction::kTap:
            TakeTempoByHand();
            clock_.tempo().Tap(glfwGetTime(), clock_.time());
            return true;
        case ViewAction::kBpm:
            TakeTempoByHand();
            clock_.tempo().SetBpm(a.number);
            return true;
        case ViewAction::kFollowAudio:
        case ViewAction::kToggleFollowAudio: {
            const bool on = a.kind == ViewAction::kFollowAudio ? a.number != 0.0
                                                                : !state_.heard.follow;
            if (on && !audio_.open()) {
                if (error) *error = "no audio to follow (start the view with --audio FILE or capture)";
                return false;
            }
            state_.heard.follow = on;
            saidBpm_ = 0.0f;
            if (!on) {
                char said[64];
                std::snprintf(said, sizeof said, "the beat is the clock's: %.1f BPM",
                              clock_.tempo().bpm());
                Say(said);
            }
            return true;
        }
        case ViewAction::kSpeed: clock_.SetSpeed(a.number); return true;
        case ViewAction::kPlay: clock_.SetPlaying(true); return true;
        case ViewAction::kPause: clock_.SetPlaying(false); return true;
        case ViewAction::kTogglePlay: clock_.SetPlaying(!clock_.playing()); return true;
        case ViewAction::kStep: clock_.StepOnce(); return true;
        case ViewAction::kScreenshot: return Screenshot(a.text, error);
        case ViewAction::kWindowShot:
            if (!WriteWindowShot(gl_, window_.framebufferWidth(), window_.framebufferHeight(),
                                 a.text, error))
                return false;
            Say("wrote " + std::filesystem::absolute(a.text).string());
            return true;
        case ViewAction::kPresetSave:
            if (!SavePreset(a.text, params_, state_.values, error)) return false;
            Say("wrote " + std::filesystem::absolute(a.text).string());
            state_.presets = FindPresets(presetFolders_);  // it may have gone into one of them
            return true;
        case ViewAction::kPresetLoad: {
            std::vector<std::string> warnings;
            if (!LoadPreset(a.text, params_, state_.values, &warnings, error)) return false;
            Say("loaded " + a.text);
            for (const std::string& w : warnings) Say("warning: " + w);
            return true;
        }
        case ViewAction::kInput: {
            const int before = failures_;
            OpenInput(a.text == "performer" ? "" : a.text, false);
            if (state_.inputSource != (a.text == "performer" ? "" : a.text) ||
                failures_ != before) {
                if (error) *error = state_.status;
                return false;
            }
            return true;
        }
        case ViewAction::kView: {
            const std::vector<DebugView>& views = DebugViews();
            for (std::size_t i = 0; i < views.size(); ++i)
                if (a.text == views[i].label) {
                    if (i > 0 && !probe_.hasTargets()) {
                        if (error) *error = "debug views need the profiling build of the effect";
                        return false;
                    }
                    state_.debugView = static_cast<int>(i);
                    return true;
                }
            if (error) *error = "no debug view \"" + a.text + "\"";
            return false;
        }
        case ViewAction::kRecordStart:
            if (recorder_.recording()) return true;
            return ToggleRecord(a.text, error);
        case ViewAction::kRecordStop:
            if (!recorder_.recording()) return true;
            return ToggleRecord("", error);
        case ViewAction::kRecordToggle: return ToggleRecord("", error);
        case ViewAction::kToggleOverlay: overlay_ = !overlay_; return true;
        case ViewAction::kRandomise:
            state_.values = Randomised(params_, state_.values, randomSeed_++);
            return true;
        case ViewAction::kReset: state_.values = DefaultValues(params_); return true;
        case ViewAction::kWait: return true;
        case ViewAction::kQuit: quit_ = true; return true;
    }
    return true;
}

void LiveView::TakeTempoByHand() {
    if (!state_.heard.follow) return;
    state_.heard.follow = false;
    Say("tempo by hand; follow audio (A) gives the beat back to the music");
}

void LiveView::OpenAudio() {
    std::string error;
    if (!audio_.Open(o_.audio, &error)) {
        char fixed[64];
        std::snprintf(fixed, sizeof fixed, "; the beat stays at %.1f BPM", clock_.tempo().bpm());
        Say(error + fixed);
        return;
    }
    state_.heard.present = true;
    state_.heard.follow = true;
    Say(audio_.capturing() ? "listening to the capture device for the beat"
                           : "following the beat of " + o_.audio);
}

void LiveView::FollowAudio() {
    if (!audio_.open()) return;
    if (audio_.lost()) {
        audio_.Close();
        state_.heard = HeardBeat();
        char fixed[80];
        std::snprintf(fixed, sizeof fixed, "the capture device stopped; the beat stays at %.1f BPM",
                      clock_.tempo().bpm());
        Say(fixed);
        return;
    }
    state_.heard.beat = audio_.Advance(clock_.time());
    state_.heard.sinceBeat = audio_.SinceBeat();
    if (!state_.heard.follow) return;
    const BeatInfo& heard = state_.heard.beat;
    if (heard.hasTempo && std::fabs(heard.bpm - saidBpm_) >= 1.0f) {
        saidBpm_ = heard.bpm;
        char said[80];
        std::snprintf(said, sizeof said, "audio tempo %.1f BPM, confidence %.2f", heard.bpm,
                      heard.confidence);
        Say(said);
    }
}

std::optional<HostBeat> LiveView::BeatNow() {
    const double t = clock_.time();
    if (!state_.heard.follow) return clock_.tempo().At(t);
    // The music's beat becomes the clock's, so the bar carries on from it
    // when the music stops leading.
    const std::optional<HostBeat> beat = music_.At(t);
    if (beat) clock_.tempo().Follow(*beat, t);
    return beat;
}

void LiveView::DrawFrame(int fbWidth, int fbHeight) {
    gl_.BindFramebuffer(hostgl::FRAMEBUFFER, 0);
    gl_.Viewport(0, 0, fbWidth, fbHeight);
    gl_.Disable(hostgl::SCISSOR_TEST);
    gl_.ClearColor(kBackdrop[0], kBackdrop[1], kBackdrop[2], 1.0f);
    gl_.Clear(hostgl::COLOR_BUFFER_BIT);

    const int areaWidth = std::max(1, fbWidth - ParamPanel::kWidth);
    const FitRect rect = FitPlacement(session_->width(), session_->height(), areaWidth, fbHeight);
    unsigned texture = session_->outputTexture();
    FalseColour colour = FalseColour::kPremultiplied;
    figures_.showing.clear();
    const std::vector<DebugView>& views = DebugViews();
    if (state_.debugView > 0 && state_.debugView < static_cast<int>(views.size())) {
        const DebugView& view = views[static_cast<std::size_t>(state_.debugView)];
        const unsigned target = probe_.Target(session_->instance(), view.target);
        // A pass that has not run leaves nothing to show: the backdrop says so
        // more plainly than the output would.
        figures_.showing = std::string(view.label) + (target ? "" : " (not drawn yet)");
        texture = target;
        colour = view.colour;
    }
    picture_.Draw(gl_, vgl_, texture, colour, rect, fbHeight, kBackdrop);

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    const std::vector<ViewAction> asked =
        panel_.Draw(state_, clock_, static_cast<float>(areaWidth),
                    static_cast<float>(ParamPanel::kWidth), static_cast<float>(fbHeight));
    if (overlay_) DrawOverlay(figures_, 8.0f, 8.0f);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    for (const ViewAction& a : asked) PerformOrSay(a);
}

int LiveView::Run(std::vector<float> values, std::vector<ViewAction> script) {
    state_.values = std::move(values);
    state_.inputSource = o_.input;
    presetFolders_ = PresetFolders();
    state_.presets = FindPresets(presetFolders_);
    if (probe_.hasTargets())
        for (const DebugView& v : DebugViews()) state_.debugViews.push_back(v.label);
    clock_.tempo().SetBpm(o_.bpm);

    std::string error;
    if (!Setup(&error) || !EnsureEffectSize(&error)) {
        Teardown();
        // Say has already told a failed input; anything else is told here.
        if (!error.empty()) std::cerr << "fxhost: " << error << "\n";
        return 1;
    }
    if (quit_) {
        Teardown();
        return 1;
    }
    if (!o_.audio.empty()) OpenAudio();

    ScriptRunner runner(std::move(script));
    double last = glfwGetTime();
    double fpsStart = last;
    int fpsFrames = 0;
    for (int frame = 0; !quit_ && !window_.ShouldClose(); ++frame) {
        window_.Poll();
        HandleKeys();
        if (!EnsureEffectSize(&error)) {
            Say(error);
            ++failures_;
            break;
        }
        const double now = glfwGetTime();
        if (frame > 0) clock_.Advance(now - last);
        last = now;
        FollowAudio();

        if (!input_->Next(clock_.time(), session_->width(), session_->height(), frame_, &error)) {
            Say(error + "; back to the built-in performer");
            OpenInput("", false);
            if (!input_->Next(clock_.time(), session_->width(), session_->height(), frame_, &error)) break;
        }
        FrameInputs inputs{clock_.time(), BeatNow(), {}};
        for (std::size_t i = 0; i < state_.values.size(); ++i)
            inputs.controls.push_back({static_cast<FFUInt32>(i), state_.values[i]});
        session_->Upload(frame_);
        timer_.Begin(vgl_);
        const bool processed = session_->Process(inputs, &error);
        timer_.End(vgl_);
        if (!processed) {
            Say(error);
            ++failures_;
            break;
        }
        // An event fires for one frame.
        for (std::size_t i = 0; i < params_.size(); ++i)
            if (params_[i].type == FF_TYPE_EVENT) state_.values[i] = 0.0f;
        state_.displays.resize(params_.size());
        for (std::size_t i = 0; i < params_.size(); ++i)
            state_.displays[i] =
                plugin_.ParamDisplay(session_->instance(), static_cast<FFUInt32>(i));
        if (overlay_ && probe_.hasPassTimes()) figures_.passes = probe_.PassTimes();
        figures_.gpuMs = timer_.LatestMs();
        if (recorder_.recording()) {
            Image output;
            session_->ReadOutput(output);
            if (!recorder_.Add(output, &error)) {
                Say(error);
                std::string ignored;
                recorder_.Stop(&ignored);
                state_.recording = false;
            }
        }

        const int fbWidth = window_.framebufferWidth(), fbHeight = window_.framebufferHeight();
        DrawFrame(fbWidth, fbHeight);

        for (const ViewAction& a : runner.Due())
            if (!Perform(a, &error)) {
                Say("script line " + std::to_string(a.line) + ": " + error);
                ++failures_;
                quit_ = true;
                break;
            }
        window_.Swap();

        ++fpsFrames;
        if (now - fpsStart >= 0.5) {
            figures_.fps = fpsFrames / (now - fpsStart);
            fpsStart = now;
            fpsFrames = 0;
        }
        if (o_.frames > 0 && frame + 1 >= o_.frames) quit_ = true;
    }
    Teardown();
    return failures_ ? 1 : 0;
}
