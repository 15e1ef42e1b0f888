#pragma once
// `fxhost render`: renders frames through an effect.
#include <optional>
#include <string>
#include <vector>

#include "host/core/beat_source.h"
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

class BeatMap;

// The beat a run sends: the music's when its beat map is given (the default
// tempo until the map's first beat), else --bpm's, else none, the effect
// keeping its own clock. One per run of frames from frame 0.
class RenderBeat {
public:
    RenderBeat(const RenderOptions& options, const BeatMap* music);
    RenderBeat(const RenderBeat&) = delete;
    RenderBeat& operator=(const RenderBeat&) = delete;
    BeatSource& source() { return *source_; }

private:
    HostClockBeat hostClock_;
    FixedTempo tempo_;
    std::optional<MusicBeat> music_;
    BeatSource* source_;
};

// Frame i of a run: the input at its time, the beat from the run's source,
// the settings, then the effect into out.
bool RenderRunFrame(EffectSession& session, FrameInput& input, const RenderOptions& options, int i,
                    BeatSource& beat, const std::vector<ParamSetting>& settings, Image& in,
                    Image& out, std::string* error);
