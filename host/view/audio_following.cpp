/*
 * Lets music lead the view's tempo and hands it back to the clock when the music is lost or the
 * user takes over. Advance stores what the follower heard in the shared heard_ record, and BeatNow
 * turns that record into the beat to send, so Advance should run first in a frame. The follow flag
 * in the record decides who leads.
 */
#include "host/view/audio_following.h"

#include <cmath>
#include <cstdio>

#include "host/view/key_map.h"

bool AudioFollowing::Open(const std::string& source, std::string* error) {
    // On failure the shared record is left untouched, so whoever led the beat still does.
    if (!follower_.Open(source, error)) return false;
    heard_.present = true;
    heard_.follow = true;
    say_(follower_.capturing() ? "listening to the capture device for the beat"
                               : "following the beat of " + source);
    return true;
}

void AudioFollowing::Advance() {
    if (!follower_.open()) return;
    if (follower_.lost()) {
        follower_.Close();
        heard_ = HeardBeat();
        char fixed[80];
        std::snprintf(fixed, sizeof fixed, "the capture device stopped; the beat stays at %.1f BPM",
                      clock_.tempo().bpm());
        say_(fixed);
        return;
    }
    heard_.beat = follower_.Advance(clock_.time());
    heard_.sinceBeat = follower_.SinceBeat();
    // The record above is refreshed even when the music does not lead; only the spoken tempo is
    // held back.
    if (!heard_.follow) return;
    const BeatInfo& heard = heard_.beat;
    // Compared with the tempo last told, not the last frame's, so slow drift is still announced.
    // After 120.0 was told, 120.6 stays quiet and 121.2 is told.
    if (heard.hasTempo && std::fabs(heard.bpm - saidBpm_) >= 1.0f) {
        saidBpm_ = heard.bpm;
        char said[80];
        std::snprintf(said, sizeof said, "audio tempo %.1f BPM, confidence %.2f", heard.bpm,
                      heard.confidence);
        say_(said);
    }
}

std::optional<HostBeat> AudioFollowing::BeatNow() {
    const double t = clock_.time();
    if (!heard_.follow) return clock_.tempo().At(t);
    // The music's beat becomes the clock's, so the bar carries on from it
    // when the music stops leading.
    const std::optional<HostBeat> beat = music_.At(t);
    if (beat) clock_.tempo().Follow(*beat, t);
    return beat;
}

bool AudioFollowing::SetFollowing(bool on, std::string* error) {
    if (on && !follower_.open()) {
        if (error) *error = "no audio to follow (start the view with --audio FILE or capture)";
        return false;
    }
    heard_.follow = on;
    // Zeroed so that the next tempo heard is announced again, even if it has not changed.
    saidBpm_ = 0.0f;
    if (!on) {
        char said[64];
        std::snprintf(said, sizeof said, "the beat is the clock's: %.1f BPM", clock_.tempo().bpm());
        say_(said);
    }
    return true;
}

void AudioFollowing::TakeTempoByHand() {
    // Repeated taps return here, so the message appears only when the music was leading.
    if (!heard_.follow) return;
    heard_.follow = false;
    say_("tempo by hand; " + WithKeys("follow audio", ViewAction::kToggleFollowAudio) +
         " gives the beat back to the music");
}
