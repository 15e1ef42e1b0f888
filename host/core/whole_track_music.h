#pragma once
// A track's beat known in advance: the whole file analysed before the first
// frame, so each frame's beat comes at its true time, without a live delay.
#include <string>
#include <vector>

#include "host/audio/beat_map.h"
#include "host/core/music_tracker.h"

class WholeTrackMusic final : public MusicTracker {
public:
    // False with a message when the analysis cannot run at all.
    bool Analyse(const std::vector<float>& samples, int sampleRate, std::string* error);
    const BeatMap& map() const { return map_; }
    // Whether beats were placed with a confident tempo.
    bool HasBeat() const { return !map_.empty(); }

    void Hear(const float*, std::size_t, double) override {}
    HeardMusic At(double t) const override;
    BeatInfo Latest() const override { return latest_; }
    double SinceBeat(double t) const override;

private:
    BeatMap map_;
    mutable BeatInfo latest_;  // what At last told
};
