/*
 * Feeds a decoded track or the capture device's sound to the show core and copies what the core
 * hears into heard_ for the panel. Open or OpenSamples picks the source: a set stream_ means
 * capture, a null one means file_ plays. Advance, run once a frame, passes on the sound due by the
 * clock's time, then Heard refreshes the beat and tells the user of a new tempo or the track's
 * end. heard_.present gates Advance, and both ways of opening set it.
 */
#include "host/view/audio_following.h"

#include <cmath>
#include <cstdio>

#include "host/core/live_music.h"
#include "host/view/key_map.h"

bool AudioFollowing::Open(const std::string& source, std::string* error) {
    if (source != kCapture) {
        std::vector<float> samples;
        if (!DecodeAudioFile(source, kAnalysisRate, samples, error)) return false;
        if (!OpenSamples(std::move(samples), kAnalysisRate, error)) return false;
        say_("following the beat of " + source);
        return true;
    }
    auto stream = std::make_unique<AudioStream>();
    auto music = std::make_unique<LiveMusic>();
    // Both parts start as locals, so a failure here returns with the present source and heard_
    // untouched.
    if (!stream->OpenCapture(kAnalysisRate, error) || !music->Start(kAnalysisRate, error)) return false;
    stream_ = std::move(stream);
    file_ = TrackPlayback();
    show_.UseMusic(std::move(music), kAnalysisRate);
    heard_.present = true;
    say_("listening to the capture device for the beat");
    return true;
}

bool AudioFollowing::OpenSamples(std::vector<float> samples, int sampleRate, std::string* error) {
    auto music = std::make_unique<LiveMusic>();
    if (!music->Start(sampleRate, error)) return false;
    // Advance picks its source by stream_ alone, so a capture left open here would keep file_ from
    // being played.
    stream_.reset();
    file_ = TrackPlayback(std::move(samples), sampleRate);
    show_.UseMusic(std::move(music), sampleRate);
    heard_.present = true;
    return true;
}

void AudioFollowing::Advance() {
    if (!heard_.present) return;
    const double t = clock_.time();
    if (stream_) {
        if (!stream_->Running()) {
            // Dropped before the message, so no later frame can enter this branch and repeat it.
            stream_.reset();
            show_.UseMusic(nullptr, kAnalysisRate);
            heard_ = HeardBeat();
            char fixed[80];
            std::snprintf(fixed, sizeof fixed, "the capture device stopped; the beat stays at %.1f BPM",
                          show_.tempo().bpm());
            say_(fixed);
            return;
        }
        arrived_.clear();
        stream_->Take(arrived_);
        if (!arrived_.empty()) show_.Hear(arrived_.data(), arrived_.size(), t);
    } else {
        file_.PlayTo(t, show_);
    }
    Heard();
}

void AudioFollowing::Heard() {
    const MusicTracker* music = show_.music();
    if (!music) return;
    heard_.beat = music->Latest();
    heard_.sinceBeat = music->SinceBeat(clock_.time());
    // Only a file can end. The message goes out on the frame where ended turns true; a clock moved
    // back before the end arms it again.
    const bool ended = !stream_ && clock_.time() > file_.seconds();
    if (ended && !heard_.ended) {
        char said[96];
        if (heard_.beat.hasTempo && show_.following())
            std::snprintf(said, sizeof said, "the track ended; the beat holds %.1f BPM", heard_.beat.bpm);
        else
            std::snprintf(said, sizeof said, "the track ended; the beat is the tempo's, %.1f BPM", show_.tempo().bpm());
        say_(said);
    }
    heard_.ended = ended;
    heard_.follow = show_.following();
    if (!heard_.follow) return;
    const BeatInfo& heard = heard_.beat;
    // Measured from the tempo last told, not last frame's, so slow drift is still told: after
    // 120.0, 120.6 stays silent and 121.0 speaks.
    if (heard.hasTempo && std::fabs(heard.bpm - saidBpm_) >= 1.0f) {
        saidBpm_ = heard.bpm;
        char said[112];
        std::snprintf(said, sizeof said, "audio tempo %s at %.2f s, confidence %.2f", TempoText(heard).c_str(),
                      clock_.time(), heard.confidence);
        say_(said);
    }
}

bool AudioFollowing::SetFollowing(bool on, std::string* error) {
    if (!show_.SetFollowing(on)) {
        if (error) *error = "no audio to follow (start the view with --audio FILE or capture)";
        return false;
    }
    heard_.follow = on;
    // Forgets the tempo last told, so the next one heard while following is told even if it has
    // not changed.
    saidBpm_ = 0.0f;
    if (!on) {
        char said[64];
        std::snprintf(said, sizeof said, "the beat is the clock's: %.1f BPM", show_.tempo().bpm());
        say_(said);
    }
    return true;
}

// wasFollowing must be read before the tempo is changed by hand; show_.following() gives the state
// after it.
void AudioFollowing::TookTempoByHand(bool wasFollowing) {
    heard_.follow = show_.following();
    if (!wasFollowing) return;
    say_("tempo by hand; " + WithKeys("follow audio", ViewAction::kToggleFollowAudio) +
         " gives the beat back to the music");
}
