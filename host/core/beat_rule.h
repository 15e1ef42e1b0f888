#pragma once
// The one rule for which beat a frame sends, whatever the front end: the
// music's while it leads and is sure, a bar that waits while it is heard but
// not yet sure, else the user's tempo, or no beat at all on the host's clock.
#include <optional>

#include "host/core/host_beat.h"

// What the followed music tells at a moment.
enum class MusicState {
    kGone,    // none chosen, or it cannot be heard now (stopped, muted, removed)
    kUnsure,  // heard, no tempo sure enough yet
    kSure,    // heard, with a tempo and a bar
};

// Which beat the frame sends.
enum class BeatSent { kNone, kTempo, kMusic, kWaiting };

// tempoSet: a tempo was given (typed, tapped or set); else the host's clock.
// following: the music leads (switched off by a tempo given by hand).
BeatSent ChooseBeat(bool tempoSet, bool following, MusicState music);

// The beat call for a choice: the music's beat, the tempo's beat, or the
// waiting bar at the tempo (first: the first frame of the run).
std::optional<HostBeat> BeatOf(BeatSent sent, const std::optional<HostBeat>& music,
                               const HostBeat& tempo, bool first);
