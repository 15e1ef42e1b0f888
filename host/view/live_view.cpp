/*
 * Runs the effect live in a window: Run prepares the state, music and window, then loops until
 * quit, and Teardown undoes what Setup built. In a frame, data goes from input_ into frame_,
 * through the session with the core's FrameInputs, and out to DrawFrame, which draws the picture
 * and the panel. Keys, drops and the panel's controls become ViewActions that go through
 * PerformOrSay, while script actions go through Perform, where a failure ends the run. state_ is
 * shared by both sides: the loop fills it and the panel shows it.
 */
#include "host/view/live_view.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "host/core/fit_rect.h"
#include "host/core/host_target.h"
#include "host/core/key_coverage.h"
#include "host/core/key_pick.h"
#include "host/core/preset_lookup.h"
#include "host/platform/platform.h"
#include "host/view/key_map.h"
#include "host/view/live_input.h"
#include "host/view/preset_store.h"

namespace {

// The view's stage grey, the same as render's default background.
constexpr float kBackdrop[3] = {kStageGrey[0] / 255.0f, kStageGrey[1] / 255.0f,
                                kStageGrey[2] / 255.0f};

}  // namespace

ParamDescriptions LiveView::LoadDescriptions(const HostPluginInfo& info) {
    ParamDescriptions descriptions;
    std::string error;
    // Without the file the panel still works, only without words.
    if (!descriptions.Load(DescriptionFiles(platform::ExecutableFolder()), info.uniqueId, &error))
        std::cerr << "fxhost: warning: " << error << "\n";
    return descriptions;
}

bool LiveView::Setup(std::string* error) {
    const std::string title = "fxhost view: " + plugin_.info().name;
    if (!window_.Open(o_.windowWidth, o_.windowHeight, title, error)) return false;
    if (!hostgl::Load(gl_, ViewWindow::GetProc) || !viewgl::Load(vgl_, ViewWindow::GetProc)) {
        if (error) *error = "the window's OpenGL context lacks functions the view needs";
        return false;
    }
    if (!picture_.Create(gl_, vgl_, error)) return false;
    imgui_.Start(window_.handle());
    // A script runs as fast as frames render: tests should not wait for the display's refresh.
    if (!o_.script.empty()) window_.SetVsync(false);
    session_ = std::make_unique<EffectSession>(plugin_, gl_);
    // A key named outright is built now; an automatic one has to wait for a picture, in
    // PickAutoKey. The session gets a pointer to key_, so Teardown drops the session before it
    // releases the key.
    if (!o_.key.empty() && !IsAutoKey(o_.key)) {
        if (!key_.Create(o_.chromaKey, ViewWindow::GetProc, gl_, error)) return false;
        session_->KeyInput(&key_);
    }
    return true;
}

// Also runs after a Setup that failed halfway, hence the checks for a session and a window. GL
// objects are released while the window still holds their context, so Close comes last.
void LiveView::Teardown() {
    std::string error;
    if (!recording_.Stop(&error)) std::cerr << "fxhost: " << error << "\n";
    input_.reset();
    if (session_) session_->Stop();
    session_.reset();
    if (window_.handle()) {
        timer_.Release(vgl_);
        picture_.Release(gl_, vgl_);
        key_.Release();
    }
    imgui_.Stop();
    window_.Close();
}

void LiveView::Say(const std::string& message) {
    std::cerr << "fxhost: " << message << "\n";
    state_.status = message;
}

// The effect renders at the fixed --size, or at the picture area's size,
// following the window: code 23 keeps the instance (and its motion) going.
bool LiveView::EnsureEffectSize(std::string* error) {
    // If either side is unset, both follow the window: the panel's width is taken off and the rest
    // is held to at least 16, since a window narrower than the panel would give a negative width.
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

// The new input replaces the old only once it has opened, so a bad path leaves the current one
// playing. The first open is fatal, as there is nothing to fall back on: quit_ makes Run leave
// before its loop.
void LiveView::OpenInput(const std::string& source, bool fatal) {
    std::string error;
    std::unique_ptr<FrameInput> input = OpenLiveInput(source, session_->width(), session_->height(),
                                                      FrameRate(), &error);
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

bool LiveView::PickAutoKey(std::string* error) {
    // Nothing drawn yet (a camera still starting): the next frame is asked again.
    bool drawn = false;
    // Every fourth byte from index 3 is a pixel's alpha; one that is not zero means there is a
    // picture.
    for (std::size_t i = 3; i < frame_.rgba.size() && !drawn; i += 4) drawn = frame_.rgba[i] != 0;
    if (!drawn) return true;
    // Set before the pick, so a border that gives no key is told once and not tried again each
    // frame.
    autoKeyTried_ = true;
    keyKnobs_ = o_.chromaKey;
    std::string why;
    if (!PickKeyFromBorder(frame_, keyKnobs_, o_.keySimilarityGiven, &why)) {
        Say(why + "; the input stays unkeyed");
        return true;
    }
    if (!key_.Create(keyKnobs_, ViewWindow::GetProc, gl_, error)) return false;
    session_->KeyInput(&key_);
    Say("--key auto picked " + KeyText(keyKnobs_));
    return true;
}

void LiveView::CheckKeyCoverage() {
    if (keyCoverageChecked_ || !key_.ready()) return;
    keyCoverageChecked_ = true;
    const std::string warning = KeyCoverageOfLastFrame(*session_, frame_);
    if (!warning.empty()) Say("warning: " + warning);
}

void LiveView::HandleKeys() {
    // Dropped files are acted on even while a text field holds the keyboard; only the keys below
    // give way to it.
    for (const std::string& path : window_.TakeDrops())
        PerformOrSay(ViewAction{ViewAction::kInput, path, 0.0, 0});
    const std::vector<int> keys = window_.TakeKeys();
    // Keys typed into the panel's text fields are the panel's.
    if (imgui_.WantsKeys()) return;
    for (int key : keys) {
        ViewAction action;
        if (KeyAction(key, action)) PerformOrSay(action);
    }
}

void LiveView::DrawFrame(int fbWidth, int fbHeight) {
    gl_.BindFramebuffer(hostgl::FRAMEBUFFER, 0);
    gl_.Viewport(0, 0, fbWidth, fbHeight);
    // glClear is clipped by the scissor test, so one left on would leave part of the window with
    // the old picture.
    gl_.Disable(hostgl::SCISSOR_TEST);
    gl_.ClearColor(kBackdrop[0], kBackdrop[1], kBackdrop[2], 1.0f);
    gl_.Clear(hostgl::COLOR_BUFFER_BIT);

    const int areaWidth = std::max(1, fbWidth - ParamPanel::kWidth);
    const FitRect rect = FitPlacement(session_->width(), session_->height(), areaWidth, fbHeight);
    unsigned texture = session_->outputTexture();
    FalseColour colour = FalseColour::kPremultiplied;
    figures_.showing.clear();
    const std::vector<DebugView>& views = probe_.Views();
    // Entry 0 stands for the effect's own output, as does an index outside the list; the others
    // show a target inside the effect.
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

    imgui_.BeginFrame();
    // Draw only collects what was asked; it is performed after EndFrame, so no action changes
    // state_ while the panel is reading it.
    const std::vector<ViewAction> asked =
        panel_.Draw(state_, clock_, static_cast<float>(areaWidth),
                    static_cast<float>(ParamPanel::kWidth), static_cast<float>(fbHeight));
    if (overlay_) DrawOverlay(figures_, 8.0f, 8.0f);
    imgui_.EndFrame();
    for (const ViewAction& a : asked) PerformOrSay(a);
}

void LiveView::Modulate(std::vector<Modulation> mappings) {
    mappings_ = std::move(mappings);
    show_.SetModulations(mappings_, params_);
    // Rebuilt in the order of mappings_, so the panel's numbers, which count from 1, name the same
    // entries here. Each mapping's source must not be null.
    state_.mappings.clear();
    for (const Modulation& m : mappings_) state_.mappings.push_back({m.control, m.source->name, m.amount, m.attackMs, m.releaseMs});
}

// Returns 2 when the audio file cannot be opened, 1 when Link or setup fails or the loop counted a
// failure, and 0 otherwise.
int LiveView::Run(std::vector<float> values, std::vector<Modulation> mappings, std::vector<ViewAction> script) {
    state_.values = std::move(values);
    Modulate(std::move(mappings));
    state_.inputSource = o_.input;
    presetFolders_ = PresetFolders();
    state_.presets = FindPresets(presetFolders_);
    if (probe_.hasTargets())
        for (const DebugView& v : probe_.Views()) state_.debugViews.push_back(v.label);
    // Set before the music opens, because a Link session is joined at this tempo.
    show_.SetTempo(o_.bpm);

    std::string error;
    // A file that cannot be read is a mistake to stop on (a typo in a
    // script), before any window opens; a capture device that is not there
    // leaves the fixed tempo, and a hand can take over.
    if (!o_.audio.empty() && !audio_.Open(o_.audio, &error)) {
        if (o_.audio != AudioFollowing::kCapture) {
            std::cerr << "fxhost: " << error << "\n";
            return 2;
        }
        char fixed[64];
        std::snprintf(fixed, sizeof fixed, "; the beat stays at %.1f BPM", show_.tempo().bpm());
        Say(error + fixed);
        // Otherwise the check for an empty error after Setup would see this message and tell it
        // again.
        error.clear();
    }
    // A build without Link cannot do what was asked: stop before the window.
    if (o_.link && !link_.Open(&error)) {
        std::cerr << "fxhost: " << error << "\n";
        return 1;
    }
    if (!Setup(&error) || !EnsureEffectSize(&error)) {
        Teardown();
        // Say has already told a failed input; anything else is told here.
        if (!error.empty()) std::cerr << "fxhost: " << error << "\n";
        return 1;
    }
    // A first input that failed does not make EnsureEffectSize return false; it only sets quit_.
    if (quit_) {
        Teardown();
        return 1;
    }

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
        // Frame 0 shows time 0: at a fixed 30 fps and speed 1, frame 15 of a playing clock is at
        // 0.5 s.
        if (frame > 0) clock_.Advance(now - last);
        last = now;
        // The music is a file, the capture device or a Link session, never two.
        if (link_.open()) link_.Advance();
        else audio_.Advance();

        // The size was settled above, as the frame is drawn at the session's size. A failing input
        // gives way to the performer.
        if (!input_->Next(clock_.time(), session_->width(), session_->height(), frame_, &error)) {
            Say(error + "; back to the built-in performer");
            OpenInput("", false);
            if (!input_->Next(clock_.time(), session_->width(), session_->height(), frame_, &error)) break;
        }
        std::vector<ParamSetting> controls;
        for (std::size_t i = 0; i < state_.values.size(); ++i)
            controls.push_back({static_cast<FFUInt32>(i), state_.values[i]});
        const FrameInputs inputs = show_.Frame(clock_.time(), std::move(controls));
        state_.bpm = static_cast<float>(show_.tempo().bpm());
        state_.levels = show_.levels();
        state_.envelopes = show_.modulations().Envelopes();
        state_.barPhase = inputs.beat ? inputs.beat->barPhase : show_.tempo().BeatAt(clock_.time()).barPhase;
        // Before Upload, so the frame the key was picked from is already keyed.
        if (IsAutoKey(o_.key) && !autoKeyTried_ && !PickAutoKey(&error)) {
            Say(error);
            ++failures_;
            break;
        }
        session_->Upload(frame_);
        timer_.Begin(vgl_);
        const bool processed = session_->Process(inputs, &error);
        // Ended before the result is looked at, so the measurement is closed on failure too.
        timer_.End(vgl_);
        if (!processed) {
            Say(error);
            ++failures_;
            break;
        }
        CheckKeyCoverage();
        // An event fires for one frame.
        for (std::size_t i = 0; i < params_.size(); ++i)
            if (params_[i].type == FF_TYPE_EVENT) state_.values[i] = 0.0f;
        state_.displays.resize(params_.size());
        for (std::size_t i = 0; i < params_.size(); ++i)
            state_.displays[i] =
                plugin_.ParamDisplay(session_->instance(), static_cast<FFUInt32>(i));
        if (overlay_ && probe_.hasPassTimes()) figures_.passes = probe_.PassTimes();
        figures_.gpuMs = timer_.LatestMs();
        // Taken from the session and not the window, so panel and overlay stay out of recordings.
        recording_.Add(*session_);
        state_.recording = recording_.recording();

        const int fbWidth = window_.framebufferWidth(), fbHeight = window_.framebufferHeight();
        DrawFrame(fbWidth, fbHeight);

        // Due actions run once the frame is drawn, so a value they set shows from the next frame;
        // the first that fails skips the rest and ends the run.
        for (const ViewAction& a : runner.Due())
            if (!Perform(a, &error)) {
                Say("script line " + std::to_string(a.line) + ": " + error);
                ++failures_;
                quit_ = true;
                break;
            }
        window_.Swap();

        ++fpsFrames;
        // Averaged over at least half a second: 30 frames in 0.5 s read as 60.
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
