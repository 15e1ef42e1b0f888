#pragma once
// Where a frame's beat comes from when no music leads it: the host's own
// clock (no beat: the effect keeps its own) or a tempo given by hand. The show
// core chooses between them and the music.
#include <optional>

#include "host/core/host_beat.h"

class BeatSource {
public:
    virtual ~BeatSource() = default;
    // The beat call for the frame at host time t in seconds; none: no call.
    virtual std::optional<HostBeat> At(double t) = 0;
};

// No beat call: the effect's bar follows the host's time by its own tempo.
class HostClockBeat final : public BeatSource {
public:
    std::optional<HostBeat> At(double) override { return std::nullopt; }
};

// A tempo typed or tapped: four beats to the bar from a downbeat (time 0
// until a tap or a followed beat moves it).
class FixedTempo final : public BeatSource {
public:
    // The tempo as the caller checked it (within kTempoRange).
    explicit FixedTempo(double bpm = kDefaultTempo) : bpm_(bpm) {}

    // A tempo typed by hand; false (and unchanged) outside what a tempo may be.
    bool SetBpm(double bpm);
    double bpm() const { return bpm_; }
    // A tap at wall-clock time now, at host time t: taps less than 2 s apart
    // average into the tempo; the first tap of a series marks the downbeat.
    void Tap(double now, double t);
    // Takes a beat heard at host time t as this tempo's own, so the bar
    // carries on from there when the music stops leading.
    void Follow(const HostBeat& beat, double t);

    // The beat at host time t, always present.
    HostBeat BeatAt(double t) const;
    std::optional<HostBeat> At(double t) override { return BeatAt(t); }

private:
    double bpm_;
    double downbeat_ = 0.0;  // host time of a bar's start
    double lastTap_ = -1.0;
    double firstTap_ = 0.0;
    int taps_ = 0;
};

// What a tracker has heard of the music at one moment.
struct HeardMusic {
    bool heard = false;            // false: the music cannot be heard now (none, gone, muted)
    std::optional<HostBeat> beat;  // its tempo and bar, once a confident tempo is found
};
