#pragma once
// `fxhost render`: renders frames through an effect.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/core/show_core.h"
#include "host/core/track_playback.h"
#include "host/core/whole_track_music.h"
#include "host/core/chroma_key.h"
#include "host/core/effect_session.h"
#include "host/media/frame_input.h"
#include "host/media/frame_output.h"

struct RenderOptions {
    std::string library;
    std::string input;        // empty: the built-in performer
    std::string output;       // .png, %04d.png sequence or .mp4; may be empty
    std::string contactSheet;
    std::string background = StageGreyText();
    int width = 0;            // 0 x 0: the input's own size, or the performer's default
    int height = 0;
    int frames = 0;           // 0: from seconds
    double seconds = 0.0;     // 0: the whole video input, else the whole --audio track,
                              // else kDefaultSeconds
    double fps = 30.0;
    double bpm = 0.0;         // 0: no beat sent (or the music's, with audio)
    std::string audio;        // a file whose beat drives the effect, or "input"
    std::vector<std::string> settings;  // NAME=VALUE
    std::vector<std::string> modulate;  // CONTROL=SOURCE:AMOUNT[:ATTACK_MS[:RELEASE_MS]]
    std::string modulationLog;          // a CSV of each frame's mapped values; empty: none
    std::string preset;       // a preset's name, or the path of a JSON file
    unsigned seed = 0;
    bool quiet = false;
    bool progress = false;    // force the progress bar even when stderr is no terminal
    std::string key;          // green, blue or #rrggbb: key the input first; empty: as it is
    ChromaKey chromaKey;      // its similarity and smoothness (the colour comes from key)
    bool keySimilarityGiven = false;  // given by hand: --key auto keeps it
    std::string sweep;        // a parameter to show from its minimum to its maximum, or empty
    int sweepSteps = 5;       // frames of a sweep over a continuous range
};

// The length of a run given neither --frames, --seconds, a video input nor --audio.
constexpr double kDefaultSeconds = 3.0;

// The output size when neither --size nor the input gives one.
constexpr int kPerformerWidth = 1280;
constexpr int kPerformerHeight = 720;

// Returns the process exit code; messages go to standard error.
int RunRender(const RenderOptions& options);

// What a run's frames are fed from: the show core, set up from the options
// and the sound track, and the track played into it frame by frame. One per
// run of frames from frame 0.
class RenderShow {
public:
    // music: the track's analysis when its beat leads (else the tempo, or
    // the effect's own clock); samples: the track, for the mappings' levels.
    RenderShow(const RenderOptions& options, const WholeTrackMusic* music, std::vector<float> samples,
               std::vector<Modulation> mappings, const std::vector<HostParam>& params);
    FrameInputs Frame(double t, const std::vector<ParamSetting>& settings);
    // From the next frame on, each frame's time, the music's levels and the
    // value every mapped control was sent, as CSV.
    void LogTo(std::ostream* log);

private:
    ShowCore core_;
    TrackPlayback track_;
    std::ostream* log_ = nullptr;
};

// Frame i of a run: the input at its time, the beat from the run's source,
// the settings, then the effect into out.
bool RenderRunFrame(EffectSession& session, FrameInput& input, const RenderOptions& options, int i,
                    RenderShow& show, const std::vector<ParamSetting>& settings, Image& in,
                    Image& out, std::string* error);
