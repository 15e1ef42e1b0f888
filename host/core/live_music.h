#pragma once
// Music heard as it plays (a capture device, an OBS source, a file played in
// step with a clock): its sound feeds a live beat tracker, and the beat heard
// with the latest sound is carried on to the moment a frame asks for.
#include <string>
#include <vector>

#include "host/audio/live_beat_tracker.h"
#include "host/core/music_tracker.h"

class LiveMusic final : public MusicTracker {
public:
    // Music that sent nothing for this long (stopped, hidden, ended, muted) is
    // no longer heard.
    static constexpr double kSilentSeconds = 1.5;

    bool Start(int sampleRate, std::string* error);

    void Hear(const float* samples, std::size_t count, double endTime) override;
    HeardMusic At(double t) const override;
    BeatInfo Latest() const override { return latest_; }
    double SinceBeat(double t) const override;

private:
    LiveBeatTracker tracker_;
    BeatInfo latest_;
    double heardAt_ = -1.0;  // front-end time the latest sound finished playing; -1 before any
};
