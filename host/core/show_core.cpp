/*
 * Joins the tempo, the music tracker and the level mappings into one set of inputs per frame.
 * Sound enters through Hear, which feeds the tracker and the mappings; Frame then asks the tracker
 * for its state, chooses a beat and lets the mappings move the controls. The tempo setters and
 * SetFollowing change flags that take effect at the next Frame.
 */
#include "host/core/show_core.h"

namespace {

// kSure is answered only when a beat is present; Frame depends on that pairing.
MusicState StateOf(const HeardMusic& heard) {
    if (!heard.heard) return MusicState::kGone;
    return heard.beat ? MusicState::kSure : MusicState::kUnsure;
}

}  // namespace

bool ShowCore::SetTempo(double bpm) {
    if (bpm == 0.0) {
        tempoSet_ = false;
        return true;
    }
    if (!tempo_.SetBpm(bpm)) return false;
    tempoSet_ = true;
    return true;
}

bool ShowCore::TypeTempo(double bpm) {
    // Zero is refused here though SetTempo takes it as "no tempo"; the negated comparison also
    // refuses NaN. Following stops only once the tempo is accepted.
    if (!(bpm > 0.0) || !SetTempo(bpm)) return false;
    following_ = false;
    return true;
}

void ShowCore::Tap(double now, double t) {
    tempo_.Tap(now, t);
    tempoSet_ = true;
    following_ = false;
}

void ShowCore::UseMusic(std::unique_ptr<MusicTracker> music, int sampleRate) {
    music_ = std::move(music);
    // A null tracker also ends following, so the fallback tempo leads again.
    following_ = music_ != nullptr;
    levels_.Start(sampleRate);
    matrix_.Silence();
}

void ShowCore::Hear(const float* samples, std::size_t count, double endTime) {
    if (!music_) return;
    music_->Hear(samples, count, endTime);
    // The list is a member emptied for each block, so its storage is reused; a block may complete
    // several hops, and the mappings get each in order.
    hops_.clear();
    levels_.Feed(samples, count, hops_);
    for (const LevelValues& hop : hops_) matrix_.Hear(hop, levels_.hopSeconds());
}

bool ShowCore::SetFollowing(bool on) {
    if (on && !music_) return false;
    following_ = on;
    return true;
}

MusicState ShowCore::MusicAt(double t) const {
    return music_ ? StateOf(music_->At(t)) : MusicState::kGone;
}

FrameInputs ShowCore::Frame(double t, std::vector<ParamSetting> controls) {
    std::optional<HostBeat> heard;
    MusicState state = MusicState::kGone;
    if (music_) {
        const HeardMusic music = music_->At(t);
        heard = music.beat;
        state = StateOf(music);
        if (state == MusicState::kGone) matrix_.Silence();
    }
    // A kMusic answer must come with a beat, as heard is dereferenced on the strength of it.
    lastSent_ = ChooseBeat(tempoSet_, following(), state);
    // The music's beat becomes the tempo's, so the bar carries on from it when
    // the music stops leading.
    if (lastSent_ == BeatSent::kMusic) tempo_.Follow(*heard, t);
    FrameInputs inputs;
    inputs.time = t;
    inputs.beat = BeatOf(lastSent_, heard, tempo_.BeatAt(t), firstFrame_);
    firstFrame_ = false;
    // With no beat call the effect keeps its own bar, which starts with its
    // clock at the tempo it starts at: the shapes follow that.
    const float barPhase = inputs.beat ? inputs.beat->barPhase : BarPhase(t, kDefaultTempo);
    // Runs before the controls are moved into the inputs, since it changes them in place.
    matrix_.Apply(t, barPhase, controls);
    inputs.controls = std::move(controls);
    return inputs;
}

void ShowCore::SetModulations(std::vector<Modulation> mappings, const std::vector<HostParam>& params) {
    matrix_.Set(std::move(mappings), params);
}
