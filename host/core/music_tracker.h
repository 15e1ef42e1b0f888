#pragma once
// Music a beat is heard from, as the show core asks it: handed the sound as it
// plays, asked what is heard at a moment. One file per kind: a whole track
// analysed before the first frame (whole_track_music), music heard live
// (live_music), an Ableton Link session (link_session).
#include <cstddef>

#include "host/audio/beat_info.h"
#include "host/core/beat_source.h"

class MusicTracker {
public:
    virtual ~MusicTracker() = default;
    // Sound that finished playing at front-end time endTime (seconds).
    virtual void Hear(const float* samples, std::size_t count, double endTime) = 0;
    // What is heard at front-end time t: not heard when the music is gone.
    virtual HeardMusic At(double t) const = 0;
    // What it last told, for a panel or a status line.
    virtual BeatInfo Latest() const = 0;
    // Seconds since the latest beat heard at t; negative before any.
    virtual double SinceBeat(double t) const = 0;
};
