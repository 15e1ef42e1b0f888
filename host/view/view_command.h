#pragma once
// `fxhost view`: runs an FFGL 2 effect live in a window, with a panel made from
// its parameters, the input, time and beat under the hand, looks saved and
// loaded, captures, and (with a profiling build) a look inside the effect.
#include <string>
#include <vector>

#include "host/core/chroma_key.h"
#include "host/core/host_beat.h"

struct ViewOptions {
    std::string library;
    std::string input;  // as render takes it, plus "camera" and /dev/videoN; empty: the performer
    std::vector<std::string> settings;  // NAME=VALUE
    std::vector<std::string> modulate;  // CONTROL=SOURCE:AMOUNT[:ATTACK_MS[:RELEASE_MS]]
    std::string preset;
    std::string script;  // a file of timed actions (see view_script.h)
    int width = 0;       // a fixed effect size, shown scaled to fit; 0: the picture area's
    int height = 0;
    int windowWidth = 1280;
    int windowHeight = 760;
    double fps = 0.0;  // > 0: a fixed frame step of 1/fps (FXQIM_FIXED_DT); 0: real time
    double bpm = kDefaultTempo;
    std::string key;      // green, blue or #rrggbb: key the input first; empty: as it is
    ChromaKey chromaKey;  // its similarity and smoothness (the colour comes from key)
    bool keySimilarityGiven = false;  // given by hand: --key auto keeps it
    std::string audio;  // a file whose beat the view follows, or "capture"; empty: the fixed tempo
    bool link = false;  // follow an Ableton Link session (not with audio)
    int frames = 0;  // > 0: stop after this many frames
};

// Returns the process exit code; messages go to standard error.
int RunView(const ViewOptions& options);
