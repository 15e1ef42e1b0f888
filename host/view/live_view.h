#pragma once
// The view's frame loop and everything it holds between frames: the window,
// the effect's session and input, the panel's state, the clock, captures and
// the script. Each frame: events, the clock, the input, the effect into the
// host's framebuffer, the picture and the panel, the script's due actions.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/beat_source.h"
#include "host/core/effect_session.h"
#include "host/core/host_gl.h"
#include "host/core/plugin_library.h"
#include "host/media/frame_input.h"
#include "host/view/beat_follower.h"
#include "host/view/capture.h"
#include "host/view/effect_probe.h"
#include "host/view/gpu_timer.h"
#include "host/view/live_clock.h"
#include "host/view/overlay.h"
#include "host/view/param_panel.h"
#include "host/view/picture_view.h"
#include "host/view/view_command.h"
#include "host/view/view_gl.h"
#include "host/view/view_script.h"
#include "host/view/view_window.h"

class LiveView {
public:
    LiveView(const ViewOptions& o, PluginLibrary& plugin, std::vector<HostParam> params)
        : o_(o),
          plugin_(plugin),
          params_(std::move(params)),
          clock_(o.fps),
          probe_(plugin),
          panel_(params_, plugin.info()) {}

    // Opens the window and runs frames until quit, the window closes or
    // --frames; the process exit code.
    int Run(std::vector<float> values, std::vector<ViewAction> script);

    // Below this the effect gets no picture area worth drawing.
    static constexpr int kMinimumSide = 16;

private:
    bool Setup(std::string* error);
    void Teardown();
    bool EnsureEffectSize(std::string* error);
    void OpenInput(const std::string& source, bool fatal);
    void HandleKeys();
    // --audio: the music whose beat the effect follows, until a hand takes over.
    void OpenAudio();
    void FollowAudio();
    // The beat this frame sends: the music's while it leads, else the clock's tempo.
    std::optional<HostBeat> BeatNow();
    // A tap or a typed tempo: the music stops leading.
    void TakeTempoByHand();
    // Every user action, from keys, the panel or the script; false with why.
    bool Perform(const ViewAction& a, std::string* error);
    // Keys and the panel: a failure goes to the status line.
    void PerformOrSay(const ViewAction& a);
    void Say(const std::string& message);
    // An empty path is a name with the time in it.
    bool Screenshot(std::string path, std::string* error);
    bool ToggleRecord(std::string path, std::string* error);
    void DrawFrame(int fbWidth, int fbHeight);

    const ViewOptions& o_;
    PluginLibrary& plugin_;
    std::vector<HostParam> params_;
    LiveClock clock_;
    BeatFollower audio_;
    // The music's beat as last heard, falling back to the clock's tempo.
    MusicBeat music_{[this](double) { return HeardOf(state_.heard.beat); }, clock_.tempo()};
    float saidBpm_ = 0.0f;  // the heard tempo last told on the status line
    EffectProbe probe_;
    ParamPanel panel_;
    PanelState state_;

    ViewWindow window_;
    hostgl::Api gl_;
    viewgl::Api vgl_;
    std::unique_ptr<EffectSession> session_;
    std::unique_ptr<FrameInput> input_;
    PictureView picture_;
    GpuTimer timer_;
    Recorder recorder_;
    bool imgui_ = false;
    bool overlay_ = true;
    bool quit_ = false;
    int failures_ = 0;
    Image frame_;
    OverlayFigures figures_;
    std::uint32_t randomSeed_ = 1;
    std::vector<std::filesystem::path> presetFolders_;
};
