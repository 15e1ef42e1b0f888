/*
 * Feeds a show core with the sound of a named OBS source, or with a Link session, and reads each
 * frame's beat back from it. Follow joins Link at once but only notes a source's name; Check, run
 * by Hear and Frame, finds the source and attaches to it, so following depends on those calls
 * being made. Once attached, OBS passes packets to Heard, which mixes them to mono for the core.
 * The public methods take mutex_, and the helpers they call rely on it being held.
 */
#include "obs/audio_beat.h"

#include <cmath>
#include <cstdio>

#include "host/core/live_music.h"
#include "host/core/tempo_range.h"

namespace {

// In nanoseconds, like the frame times: half a second between searches for a source, and two
// seconds between tempo lines in the log.
constexpr uint64_t kCheckNs = 500000000ull;
constexpr uint64_t kLogNs = 2000000000ull;

}  // namespace

void AudioBeat::Follow(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Naming the same source again must not drop the music already being tracked.
    if (name == name_) return;
    Detach();
    name_ = name;
    // Zero lets the next Check search at once instead of waiting out the interval.
    checkedNs_ = 0;
    if (name_ == kLink) JoinLink();
}

void AudioBeat::JoinLink() {
    auto session = std::make_unique<LinkSession>();
    std::string error;
    // The session starts at the filter's tempo only if nobody is in it yet.
    const double bpm = core_.tempoSet() ? core_.tempo().bpm() : kDefaultTempo;
    // On failure link_ stays null while name_ remains kLink, which Status reports; Check does not
    // try the join again.
    if (!session->Join(bpm, &error)) {
        blog(LOG_WARNING, "[FFGL Effect] cannot follow Ableton Link: %s", error.c_str());
        return;
    }
    // Taken before the session is moved into the core; the pointer is good only while the core
    // keeps that session, so Detach clears it.
    link_ = session.get();
    linkTold_ = LinkTold();
    // A session sends no sound: the levels stay at rest.
    core_.UseMusic(std::move(session), 0);
    blog(LOG_INFO, "[FFGL Effect] joined the Link session; the fixed tempo until a peer joins");
}

void AudioBeat::LogLink() {
    const LinkMoment m = link_->LatestMoment();
    if (!linkTold_.Update(m)) return;
    if (m.peers > 0) blog(LOG_INFO, "[FFGL Effect] %s", LinkTempoLine(m).c_str());
    else blog(LOG_INFO, "[FFGL Effect] Link: no peers; back to the fixed tempo");
}

// Does nothing when nothing is attached. name_ is kept, so Check can find a lost source again
// later.
void AudioBeat::Detach() {
    if (link_) {
        // Leaves the session: the peers see one fewer.
        core_.UseMusic(nullptr, 0);
        link_ = nullptr;
    }
    if (!weak_) return;
    // A strong reference keeps the source alive while the callback is removed. If the source is
    // already destroyed this gives null, and only the weak reference is left to release.
    if (obs_source_t* source = obs_weak_source_get_source(weak_)) {
        // Waits for a packet being heard to finish: nothing runs after this.
        obs_source_remove_audio_capture_callback(source, Heard, this);
        obs_source_release(source);
    }
    obs_weak_source_release(weak_);
    weak_ = nullptr;
    core_.UseMusic(nullptr, 0);
}

void AudioBeat::Attach(obs_source_t* source) {
    audio_t* audio = obs_get_audio();
    std::string error;
    auto music = std::make_unique<LiveMusic>();
    const int rate = audio ? static_cast<int>(audio_output_get_sample_rate(audio)) : 0;
    // Failing here leaves weak_ null, so Check makes another attempt after its interval.
    if (!audio || !music->Start(rate, &error)) {
        blog(LOG_WARNING, "[FFGL Effect] cannot follow the beat of '%s': %s", name_.c_str(),
             error.c_str());
        return;
    }
    // This weak reference marks the source as attached for the other methods, and Detach releases
    // it.
    weak_ = obs_source_get_weak_source(source);
    core_.UseMusic(std::move(music), rate);
    obs_source_add_audio_capture_callback(source, Heard, this);
    blog(LOG_INFO, "[FFGL Effect] following the beat of '%s'", name_.c_str());
}

void AudioBeat::Heard(void* param, obs_source_t*, const struct audio_data* audio, bool muted) {
    auto* self = static_cast<AudioBeat*>(param);
    audio_t* output = obs_get_audio();
    if (!output || !audio || audio->frames == 0) return;
    const std::size_t channels = audio_output_get_channels(output);
    // Waiting for the lock could deadlock: Detach holds mutex_ while OBS waits for a running
    // callback to finish.
    std::unique_lock<std::mutex> lock(self->mutex_, std::try_to_lock);
    // Never hold up OBS's audio: a packet that arrives while the filter
    // changes its source is not needed.
    if (!lock.owns_lock()) return;
    // Noted before returning so that Status can tell muting from silence; muted packets never
    // reach the core.
    self->muted_ = muted;
    if (muted) return;
    // OBS mixes as planar floats, one plane per speaker.
    self->mono_.assign(audio->frames, 0.0f);
    std::size_t planes = 0;
    // Counts the planes really present and stops at the first missing one, so the sum is divided
    // by the right number: two planes with 0.5 and 0.3 give 0.4.
    for (std::size_t c = 0; c < channels && c < MAX_AV_PLANES && audio->data[c]; ++c, ++planes) {
        const float* plane = reinterpret_cast<const float*>(audio->data[c]);
        for (uint32_t i = 0; i < audio->frames; ++i) self->mono_[i] += plane[i];
    }
    if (planes == 0) return;
    for (float& s : self->mono_) s /= static_cast<float>(planes);
    // Stamped on the same scale that Hear and Frame use for their queries, so sound and frames
    // line up.
    self->core_.Hear(self->mono_.data(), self->mono_.size(), self->Seconds(self->clock_()));
}

double AudioBeat::Seconds(uint64_t ns) const {
    // Converted before subtracting, so a time before the start comes out negative instead of
    // wrapping round as unsigned.
    return (static_cast<double>(ns) - static_cast<double>(startNs_)) / 1e9;
}

void AudioBeat::Check(uint64_t nowNs) {
    if (name_.empty() || name_ == kLink) return;
    obs_source_t* source = weak_ ? obs_weak_source_get_source(weak_) : nullptr;
    // A removed source can live on while others hold references to it, so it is treated as gone
    // here.
    if (source && obs_source_removed(source)) {
        obs_source_release(source);
        source = nullptr;
    }
    if (weak_ && !source) {
        blog(LOG_INFO, "[FFGL Effect] audio source '%s' is gone; back to the fixed tempo",
             name_.c_str());
        Detach();
    }
    if (source) {
        obs_source_release(source);
        return;
    }
    // With the last search at 10.0 s, a call at 10.3 s returns and one at 10.5 s searches again.
    if (nowNs - checkedNs_ < kCheckNs && checkedNs_ != 0) return;
    checkedNs_ = nowNs;
    // The lookup returns a new reference, released below whether or not the source was attached.
    if (obs_source_t* found = obs_get_source_by_name(name_.c_str())) {
        if (!obs_source_removed(found)) Attach(found);
        obs_source_release(found);
    }
}

void AudioBeat::Log(uint64_t nowNs) {
    if (link_) {
        LogLink();
        return;
    }
    const MusicTracker* music = core_.music();
    const bool heard = weak_ && music && core_.MusicAt(Seconds(nowNs)) != MusicState::kGone;
    // Logged only when the state differs from the last one told, not on each frame.
    if (weak_ && heard != heardTold_)
        blog(LOG_INFO, "[FFGL Effect] '%s' is %s", name_.c_str(),
             heard ? "heard" : "muted or silent; back to the fixed tempo");
    heardTold_ = weak_ && heard;
    // The tempo in OBS's log now and then: what a user (or a test) can check.
    if (heard && music->Latest().hasTempo && nowNs - loggedNs_ >= kLogNs) {
        loggedNs_ = nowNs;
        blog(LOG_INFO, "[FFGL Effect] beat from '%s': %.1f BPM, confidence %.2f", name_.c_str(),
             music->Latest().bpm, music->Latest().confidence);
    }
}

HeardMusic AudioBeat::Hear(uint64_t nowNs) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Runs before the music is read, so a source lost or found in this call already shows in the
    // answer.
    Check(nowNs);
    Log(nowNs);
    return core_.music() ? core_.music()->At(Seconds(nowNs)) : HeardMusic();
}

FrameInputs AudioBeat::Frame(uint64_t nowNs, std::vector<ParamSetting> controls) {
    std::lock_guard<std::mutex> lock(mutex_);
    Check(nowNs);
    Log(nowNs);
    return core_.Frame(Seconds(nowNs), std::move(controls));
}

// A tempo equal to the one already set is not passed to the core again.
void AudioBeat::SetTempo(double bpm) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The slider's values below the slowest tempo mean no tempo, as 0 does.
    if (!kTempoRange.Holds(bpm)) core_.SetTempo(0.0);
    else if (bpm != core_.tempo().bpm() || !core_.tempoSet()) core_.SetTempo(bpm);
}

void AudioBeat::SetModulations(std::vector<Modulation> mappings, const std::vector<HostParam>& params) {
    std::lock_guard<std::mutex> lock(mutex_);
    core_.SetModulations(std::move(mappings), params);
}

bool AudioBeat::Following() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !name_.empty();
}

// The tests run from the least known to the most, so the first reason for the fixed tempo is the
// one shown.
std::string AudioBeat::Status() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (name_.empty()) return "Beat: the fixed tempo";
    if (name_ == kLink) {
        if (!link_) return "Beat from Ableton Link: not available in this build, the fixed tempo";
        const LinkMoment m = link_->Now();
        if (m.peers == 0) return "Beat from Ableton Link: no peers, the fixed tempo";
        char tempo[32];
        std::snprintf(tempo, sizeof tempo, ", %.1f BPM", m.bpm);
        return "Beat from Ableton Link: " + LinkPeers(m.peers) + tempo;
    }
    if (!weak_) return "Beat from '" + name_ + "': not found, the fixed tempo";
    if (muted_) return "Beat from '" + name_ + "': muted, the fixed tempo";
    const BeatInfo latest = core_.music() ? core_.music()->Latest() : BeatInfo();
    if (!latest.hasTempo) return "Beat from '" + name_ + "': listening, the fixed tempo for now";
    char text[160];
    // A long source name is cut to fit the buffer.
    std::snprintf(text, sizeof text, "Beat from '%s': %s, %.0f%% sure", name_.c_str(),
                  TempoText(latest).c_str(), latest.confidence * 100.0f);
    return text;
}
