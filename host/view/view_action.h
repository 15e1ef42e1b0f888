#pragma once
// One thing a user asks of the view. Keys, the panel and a script all turn
// what they are given into these, and the view performs every one in one
// place, so an action does the same whatever asked for it.
#include <string>

struct ViewAction {
    enum Kind {
        kSet,          // text: NAME=VALUE, as --set takes it
        kValue,        // text: a parameter's name; number: its value, exactly (the panel)
        kTap,          // one tap-tempo tap
        kBpm,          // number: the tempo
        kSpeed,        // number: the speed factor
        kPlay,
        kPause,
        kTogglePlay,
        kStep,         // one frame while paused
        kFollowAudio,  // number: 1 the beat follows --audio or --link, 0 the clock's own tempo
        kToggleFollowAudio,
        kScreenshot,   // text: the path; empty: a name with the time in it
        kWindowShot,   // text: the path
        kPresetSave,   // text: the path
        kPresetLoad,   // text: the path or preset name
        kInput,        // text: a source as --input takes it; "performer": the built-in one
        kView,         // text: a debug view's label
        kRecordStart,  // text: the path; empty: a name with the time in it
        kRecordStop,
        kRecordToggle,
        kToggleOverlay,
        kModulate,     // text: CONTROL=SOURCE:AMOUNT[:ATTACK_MS[:RELEASE_MS]], replacing that control's mapping from that source
        kUnmodulate,   // number: the mapping's place in the list; text "all": every mapping
        kRandomise,
        kReset,
        kWait,         // number: frames (scripts only)
        kQuit
    };
    Kind kind = kQuit;
    std::string text;     // the argument: NAME=VALUE, a path, a name
    double number = 0.0;  // bpm, speed, frames to wait
    int line = 0;         // the script line it came from; 0 for keys and the panel
};
