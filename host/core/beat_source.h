#pragma once
// Where a front end's beat comes from. Each frame asks its source for the
// beat call at the frame's time; the three kinds are the host's own clock (no
// beat: the effect keeps its own), a tempo given by hand, and music heard by a
// tracker, which falls back to another source while it cannot be heard.
#include <functional>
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
    // The tempo as the caller checked it (render takes any positive --bpm).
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

// The beat of music, from whatever tracker the listener asks. While the music
// cannot be heard the fallback's beat is sent; while it is heard without a
// tempo, the fallback's tempo with a bar that waits (WaitingBeat).
class MusicBeat final : public BeatSource {
public:
    using Listener = std::function<HeardMusic(double t)>;
    MusicBeat(Listener listener, BeatSource& fallback)
        : listener_(std::move(listener)), fallback_(&fallback) {}
    // Another fallback from the next frame on (a tempo the user changed).
    void SetFallback(BeatSource& fallback) { fallback_ = &fallback; }

    std::optional<HostBeat> At(double t) override;

private:
    Listener listener_;
    BeatSource* fallback_;
    bool asked_ = false;  // a frame was sent already: the waiting bar has started
};
