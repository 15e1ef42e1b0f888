#pragma once
// --audio: the music whose beat the view's effect follows until a hand takes
// the tempo over (a tap, a typed tempo), and what is told on the way.
#include <functional>
#include <optional>
#include <string>

#include "host/core/beat_source.h"
#include "host/view/beat_follower.h"
#include "host/view/live_clock.h"
#include "host/view/param_panel.h"

class AudioFollowing {
public:
    using Say = std::function<void(const std::string&)>;
    // heard is what the panel shows of the music; say tells the user.
    AudioFollowing(LiveClock& clock, HeardBeat& heard, Say say)
        : clock_(clock), heard_(heard), say_(std::move(say)) {}

    // Starts listening to a file or "capture"; false with why when it cannot,
    // and the beat stays the clock's.
    bool Open(const std::string& source, std::string* error);
    // Once a frame, at the clock's time: hears what has played.
    void Advance();
    // The beat this frame sends: the music's while it leads, else the clock's tempo.
    std::optional<HostBeat> BeatNow();
    // Following switched on or off; false with why when there is no music.
    bool SetFollowing(bool on, std::string* error);
    // A tap or a typed tempo: the music stops leading.
    void TakeTempoByHand();

private:
    LiveClock& clock_;
    HeardBeat& heard_;
    Say say_;
    BeatFollower follower_;
    // The music's beat as last heard, falling back to the clock's tempo.
    MusicBeat music_{[this](double) { return HeardOf(heard_.beat); }, clock_.tempo()};
    float saidBpm_ = 0.0f;  // the heard tempo last told on the status line
};
