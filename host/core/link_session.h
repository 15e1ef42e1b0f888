#pragma once
// An Ableton Link session as the show core's music: the tempo and the bar
// that the session's other peers (a DJ's software, a drum machine) play, with
// bars of four so our downbeats are theirs. A tempo the VJ types or taps is
// proposed to the session, as any Link peer may, so the room plays it.
// Joining needs Ableton Link's headers at build time; without them
// Available() is false and Join fails with why.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "host/core/music_tracker.h"

// What the session tells at one moment of Link's clock.
struct LinkMoment {
    std::size_t peers = 0;   // others in the session; 0: nobody to follow
    double bpm = 0.0;        // the session's tempo
    double beatPhase = 0.0;  // [0, 4): beats into the session's bar of four
    std::int64_t micros = 0; // Link's clock, when it was read
};

// Heard and sure while another peer plays a tempo in kTempoRange; with nobody
// else the session's tempo is only our own, so the music is gone and the
// core's fallback leads, as it does for a session at an absurd tempo.
HeardMusic HeardOfLink(const LinkMoment& m);
// The same moment as a panel or status line shows music heard.
BeatInfo BeatInfoOfLink(const LinkMoment& m);

// "1 peer", "3 peers": the session's others, as front ends count them.
std::string LinkPeers(std::size_t peers);
// "Link tempo 128.0 BPM, 1 peer": what the view's standard error and OBS's
// log say when the session changes.
std::string LinkTempoLine(const LinkMoment& m);

// What a front end last told of the session, so it tells each change once:
// the peers, or the tempo as shown (a tenth of a BPM) while someone plays.
struct LinkTold {
    std::size_t peers = 0;
    double bpm = 0.0;
    // Whether m is news; if so it becomes what was told.
    bool Update(const LinkMoment& m);
};

class LinkSession final : public MusicTracker {
public:
    // Bars of four, as the other peers count them.
    static constexpr double kQuantum = kBeatsPerBar;
    // Whether this build can join a session at all.
    static bool Available();

    LinkSession();
    ~LinkSession() override;
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    // Joins the session (Link enabled) at bpm, the tempo the session starts
    // with if we are the first there; false with why when this build has no Link.
    bool Join(double bpm, std::string* error);
    // The session now, on Link's clock. Any thread.
    LinkMoment Now() const;
    // Proposes bpm to the session from now on, its bar kept where it is.
    void ProposeTempo(double bpm);

    // A session sends no sound.
    void Hear(const float*, std::size_t, double) override {}
    // The session at the moment the frame is made: Link's beat is the room's,
    // so a frame shown now kicks with the beat playing now, whatever the
    // front end's own clock says (a fixed step, a paused or slowed clock).
    HeardMusic At(double t) const override;
    BeatInfo Latest() const override;
    double SinceBeat(double t) const override;
    // The moment At last read, for a status line.
    LinkMoment LatestMoment() const;

private:
    struct Peer;
    std::unique_ptr<Peer> peer_;
    mutable std::mutex mutex_;  // latest_: the render and UI threads both read it
    mutable LinkMoment latest_;
};
