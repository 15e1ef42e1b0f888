#pragma once
// The panel: every parameter the plug-in declares, in its groups, live; then
// time and beat, looks, capture, input, the debug view and the keys. It hands
// back the actions a user asked for, which the view performs as it does those
// of keys and scripts.
#include <cstddef>
#include <string>
#include <vector>

#include "host/audio/beat_info.h"
#include "host/core/param_descriptions.h"
#include "host/core/music_levels.h"
#include "host/core/plugin_library.h"
#include "host/view/live_clock.h"
#include "host/view/panel_layout.h"
#include "host/view/view_action.h"

// The music the view listens to, as the panel shows it.
struct HeardBeat {
    bool present = false;     // --audio or --link opened
    bool link = false;        // the music is a Link session
    std::size_t peers = 0;    // a Link session's other peers
    bool follow = false;      // the beat sent is the music's, not the clock's own
    BeatInfo beat;            // the tracker's latest
    double sinceBeat = -1.0;  // seconds since its latest beat; negative before any
    bool ended = false;       // a file played to its end: what is heard now is silence
};

// One mapping of the music onto a control, as the panel edits it.
struct PanelMapping {
    std::string control;
    std::string source;
    float amount = 0.5f;
    float attackMs = 10.0f;
    float releaseMs = 200.0f;
};

struct PanelState {
    std::vector<float> values;            // by parameter index
    std::vector<std::string> displays;    // the plug-in's text for each value (code 7)
    std::vector<std::string> presets;     // files found in the presets folders
    std::vector<const char*> debugViews;  // empty: not a profiling build
    int debugView = 0;
    std::string presetPath = "look.json";
    std::string inputSource;
    std::string status;  // the last thing written or gone wrong
    bool recording = false;
    HeardBeat heard;
    std::vector<PanelMapping> mappings;  // the mappings running
    PanelMapping adding;                 // the one being made
    LevelValues levels{};                // the music's, now
    std::vector<float> envelopes;        // where each mapping is now, 0 to 1
    float bpm = 0.0f;       // the tempo the beat falls back to
    float barPhase = 0.0f;  // where the bar sent is now
};


class ParamPanel {
public:
    // The title names the plug-in; each control's description is its tooltip.
    ParamPanel(const std::vector<HostParam>& params, const HostPluginInfo& info,
               const ParamDescriptions& descriptions);
    // Draws the panel at x, covering width × height of the window. It edits
    // only its own text fields; every change a user makes comes back as an
    // action.
    std::vector<ViewAction> Draw(PanelState& state, const LiveClock& clock, float x, float width,
                                 float height) const;
    static constexpr int kWidth = 400;

private:
    void DrawRow(const PanelRow& row, const PanelState& state,
                 std::vector<ViewAction>& actions) const;
    // The music's levels, the mappings running and a row to add one.
    void DrawMusic(PanelState& state, std::vector<ViewAction>& actions) const;

    const std::vector<HostParam>& params_;
    std::vector<PanelGroup> groups_;
    std::string title_;
    std::vector<std::string> helpTexts_;  // by parameter index; empty: no words for it
};
