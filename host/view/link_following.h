#pragma once
// --link: the view follows an Ableton Link session, as it follows --audio:
// the session is the show core's music, and this tells what it does on the
// way (peers and tempo on standard error and in the panel). Whose beat is
// sent is the core's rule.
#include <cstddef>
#include <functional>
#include <string>

#include "host/core/link_session.h"
#include "host/core/show_core.h"
#include "host/view/param_panel.h"

class LinkFollowing {
public:
    using Say = std::function<void(const std::string&)>;
    LinkFollowing(ShowCore& show, HeardBeat& heard, Say say)
        : show_(show), heard_(heard), say_(std::move(say)) {}

    // Joins the session; false with why when this build has no Link.
    bool Open(std::string* error);
    bool open() const { return session_ != nullptr; }
    // Once a frame: tells when the peers or the session's tempo change.
    void Advance();
    // Following switched on or off.
    bool SetFollowing(bool on, std::string* error);
    // A tap or a typed tempo took the beat: says how to give it back.
    void TookTempoByHand(bool wasFollowing);
    // A tempo typed or tapped while the session leads: proposed to it, so
    // every peer plays it; false when the session does not lead.
    bool Propose(double bpm);

private:
    ShowCore& show_;
    HeardBeat& heard_;
    Say say_;
    LinkSession* session_ = nullptr;  // owned by the show core
    LinkTold told_;
};
