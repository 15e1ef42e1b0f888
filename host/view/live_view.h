#pragma once
// The view's frame loop and everything it holds between frames: the window,
// the effect's session and input, the panel's state, the clock, captures and
// the script. Each frame: events, the clock, the input, the effect into the
// host's framebuffer, the picture and the panel, the script's due actions.
// What a user's action does is in view_actions.cpp.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/effect_session.h"
#include "host/core/host_gl.h"
#include "host/core/look.h"
#include "host/core/plugin_library.h"
#include "host/media/frame_input.h"
#include "host/core/param_descriptions.h"
#include "host/view/audio_following.h"
#include "host/view/effect_probe.h"
#include "host/view/gpu_timer.h"
#include "host/view/imgui_layer.h"
#include "host/view/link_following.h"
#include "host/view/live_clock.h"
#include "host/view/overlay.h"
#include "host/view/param_panel.h"
#include "host/view/picture_view.h"
#include "host/view/view_command.h"
#include "host/view/view_gl.h"
#include "host/view/view_recording.h"
#include "host/view/view_script.h"
#include "host/view/view_window.h"

class LiveView {
public:
    LiveView(const ViewOptions& o, PluginLibrary& plugin, std::vector<HostParam> params)
        : o_(o),
          plugin_(plugin),
          params_(std::move(params)),
          descriptions_(LoadDescriptions(plugin.info())),
          clock_(o.fps),
          probe_(plugin),
          panel_(params_, plugin.info(), descriptions_) {}

    // Opens the window and runs frames until quit, the window closes or
    // --frames; the process exit code.
    int Run(std::vector<float> values, std::vector<Modulation> mappings, std::vector<ViewAction> script);

    // Below this the effect gets no picture area worth drawing.
    static constexpr int kMinimumSide = 16;

private:
    bool Setup(std::string* error);
    void Teardown();
    bool EnsureEffectSize(std::string* error);
    void OpenInput(const std::string& source, bool fatal);
    void HandleKeys();
    // The descriptions file's entries for the plug-in; none when it is missing.
    static ParamDescriptions LoadDescriptions(const HostPluginInfo& info);
    // Every user action, from keys, the panel or the script; false with why.
    bool Perform(const ViewAction& a, std::string* error);
    // Keys and the panel: a failure goes to the status line.
    void PerformOrSay(const ViewAction& a);
    // The beat followed, a file's, the capture device's or a Link session's,
    // switched on or off, or taken by hand (a tap, a typed tempo).
    bool SetFollowing(bool on, std::string* error);
    void TookTempoByHand(bool wasFollowing);
    void Say(const std::string& message);
    // The mappings from now on, to the core and the panel.
    void Modulate(std::vector<Modulation> mappings);
    // An empty path is a name with the time in it.
    bool Screenshot(std::string path, std::string* error);
    // The rate videos play and recordings run at when the clock runs on the wall clock.
    double FrameRate() const { return o_.fps > 0.0 ? o_.fps : 30.0; }
    void DrawFrame(int fbWidth, int fbHeight);
    // --key auto: the key made from the first frame that has a picture
    // (a camera's first frames are empty); false when it could not be built.
    bool PickAutoKey(std::string* error);
    // After the first keyed frame: a warning when it took out nothing or all.
    void CheckKeyCoverage();

    const ViewOptions& o_;
    PluginLibrary& plugin_;
    std::vector<HostParam> params_;
    ParamDescriptions descriptions_;
    LiveClock clock_;
    EffectProbe probe_;
    ParamPanel panel_;
    PanelState state_;
    ShowCore show_;
    AudioFollowing audio_{clock_, show_, state_.heard, [this](const std::string& m) { Say(m); }};
    LinkFollowing link_{show_, state_.heard, [this](const std::string& m) { Say(m); }};

    ViewWindow window_;
    hostgl::Api gl_;
    viewgl::Api vgl_;
    std::unique_ptr<EffectSession> session_;
    ChromaKeyPass key_;  // --key: made with the window's context
    ChromaKey keyKnobs_;  // the key's, once --key auto has picked them
    bool autoKeyTried_ = false;
    bool keyCoverageChecked_ = false;
    std::unique_ptr<FrameInput> input_;
    PictureView picture_;
    GpuTimer timer_;
    ViewRecording recording_{[this](const std::string& m) { Say(m); }};
    ImGuiLayer imgui_;
    bool overlay_ = true;
    bool quit_ = false;
    int failures_ = 0;
    Image frame_;
    OverlayFigures figures_;
    std::uint32_t randomSeed_ = 1;
    std::vector<std::filesystem::path> presetFolders_;
    std::vector<Modulation> mappings_;
};
