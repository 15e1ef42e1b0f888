/*
 * Joins a Link session, hands it to the show core as its music and reports on it from then on.
 * Open must succeed before Advance or Propose do anything, since both return at once while
 * session_ is null. Advance, called once a frame, refreshes the HeardBeat that the panel reads.
 */
#include "host/view/link_following.h"

#include <cstdio>
#include <memory>

#include "host/view/key_map.h"

bool LinkFollowing::Open(std::string* error) {
    auto session = std::make_unique<LinkSession>();
    // If the view is the first in the session, the session starts at the
    // view's tempo; a DJ joining sets their own.
    if (!session->Join(show_.tempo().bpm(), error)) return false;
    // The pointer is taken before the move below, which leaves the unique_ptr null; the show core
    // owns the session afterwards.
    session_ = session.get();
    // No sound comes with a session: the levels stay at rest.
    show_.UseMusic(std::move(session), 0);
    heard_.present = true;
    heard_.link = true;
    heard_.follow = show_.following();
    char said[96];
    std::snprintf(said, sizeof said,
                  "joined the Link session; the beat stays at %.1f BPM until a peer joins",
                  show_.tempo().bpm());
    say_(said);
    return true;
}

void LinkFollowing::Advance() {
    if (!session_) return;
    const LinkMoment m = session_->Now();
    heard_.peers = m.peers;
    heard_.beat = BeatInfoOfLink(m);
    heard_.sinceBeat = session_->SinceBeat(0.0);
    heard_.follow = show_.following();
    // The figures above are refreshed every frame, the message only on a change, or it would
    // repeat each frame.
    if (!told_.Update(m)) return;
    if (m.peers > 0) {
        say_(LinkTempoLine(m));
        return;
    }
    char said[96];
    std::snprintf(said, sizeof said, "Link: no peers; the beat stays at %.1f BPM", show_.tempo().bpm());
    say_(said);
}

bool LinkFollowing::SetFollowing(bool on, std::string*) {
    show_.SetFollowing(on);
    heard_.follow = show_.following();
    if (!on) {
        char said[64];
        std::snprintf(said, sizeof said, "the beat is the clock's: %.1f BPM", show_.tempo().bpm());
        say_(said);
    }
    return true;
}

void LinkFollowing::TookTempoByHand(bool wasFollowing) {
    heard_.follow = show_.following();
    // Taking the tempo while already not following changes nothing worth telling.
    if (!wasFollowing) return;
    say_("tempo by hand; " + WithKeys("follow Link", ViewAction::kToggleFollowAudio) +
         " gives the beat back to the Link session");
}

bool LinkFollowing::Propose(double bpm) {
    if (!session_ || !show_.following()) return false;
    session_->ProposeTempo(bpm);
    char said[80];
    std::snprintf(said, sizeof said, "proposed %.1f BPM to the Link session", bpm);
    say_(said);
    return true;
}
