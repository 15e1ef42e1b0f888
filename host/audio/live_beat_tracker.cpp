#include "host/audio/live_beat_tracker.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "framework/beat_tracker.h"
#include "host/audio/between_frames.h"
#include "host/audio/first_sound.h"
#include "host/audio/loudness_rise.h"
#include "host/audio/tempo_estimate.h"

namespace {

// The tempo is heard over the last kHearSeconds, every kListenSeconds.
constexpr double kHearSeconds = 8.0;
constexpr double kListenSeconds = 0.1;
// Listens in as long as the tracker hears at once.
constexpr int kHearListens = static_cast<int>(kHearSeconds / kListenSeconds);
// Where the beats fall is judged over the last few seconds, the latest beats
// counting most.
constexpr double kPhaseSeconds = 8.0;
constexpr double kPhaseMemory = 0.9;  // weight of each older beat
// How far each listen moves the running beat towards where it heard the beat.
constexpr double kPhasePull = 0.3;
// A beat heard more than this fraction of a beat from the running one is a
// different phase (the off-beats, say): it takes over only when heard, within
// kSamePhase, this many listens in a row.
constexpr double kPhaseJump = 0.2;
constexpr double kSamePhase = 0.1;
constexpr int kRivalPhaseListens = 20;
// Once the tempo is held, a stretch not sure of its own tempo still steers
// the beat, where its onsets fall this much more on one phase than on the
// average: not in silence or noise.
constexpr double kClearPhase = 2.0;
// A tempo this far from the held one is a different tempo.
constexpr double kSameTempo = 0.04;
// A different tempo must be heard this many listens in a row to take over.
constexpr int kRivalListens = 12;
// The first tempo is handed on once this many listens in a row are sure of it.
constexpr int kFirstListens = 2;
// Three against two or four against three on the held beat is what a dotted
// figure, a hemiola or a dotted-eighth echo plays over the same metre, and a
// listener keeps the beat through it. Such a tempo takes over only when it
// has been heard for as long as the tracker hears at once.
constexpr double kCrossRhythms[] = {1.5, 2.0 / 3.0, 4.0 / 3.0, 0.75};
constexpr int kCrossRhythmListens = kHearListens;
// Half or twice the held tempo is the same pulse counted at another level:
// the held beats still fall on beats of the music. A passage that reads as
// the other level (a half-time bar, eighths grouped three, three and two)
// does not halve or double the pace of the picture, however long it lasts.
constexpr double kOctaves[] = {2.0, 0.5};
// Music this periodic (the estimator's periodicity) that goes on at another
// tempo than the held one, sure of it or not, for twice as long as the
// tracker hears at once, no longer has the held tempo: the tracker lets it
// go and the fixed tempo stands until a tempo is sure again. A first tempo
// heard in an intro that the song then leaves is not held for the whole
// song. Twice as long: a passage three against two or four against three,
// which a sure tempo needs to be heard through for as long as the tracker
// hears at once to take over, is not let go on less sure evidence in less.
constexpr double kClearlyPeriodic = 0.55;
constexpr int kLetGoListens = 2 * kHearListens;

template <std::size_t N>
bool AtRatio(double period, double heldPeriod, const double (&ratios)[N]) {
    for (double ratio : ratios)
        if (std::fabs(std::log(period / heldPeriod / ratio)) <= kSameTempo) return true;
    return false;
}
// A phase the first sound chose, where the beats and the half-beats sounded
// alike, gives way to another only where that is heard clearly (its
// half-beats standing out from the beats, or onsets a sixteenth over) for as
// long as the tracker hears at once. In such music each bar leans a little
// one way or the other, and a section that leans for 2 s would move it.
constexpr int kSoundPhaseListens = kHearListens;
// A sound after this long a silence (every level 40 dB under the loudest of
// the last seconds) is music starting, or starting again after a stop.
constexpr double kSilenceBeforeSound = 0.5;
// Music that starts again after a stop, once this much of it has been heard
// (about as long as the first beat takes to find), has its beats and
// half-beats weighed, and its first sound chooses between them as at the
// start.
constexpr double kRestartHeard = 3.0;
// Samples kept for the levels of the frames still to come: a frame's time is
// half its 1024-sample window behind the newest sample, and its level reaches
// a little either side of that.
constexpr std::size_t kRecentSamples = 4096;

}  // namespace

LiveBeatTracker::Phase LiveBeatTracker::WeighPhase(const std::vector<float>& salience, double period, int beats) {
    const double end = static_cast<double>(salience.size() - 1);
    // How well `beats` beats at an offset (frames back from the newest) meet
    // the onsets, the latest counting most.
    const auto score = [&](double offset) {
        double sum = 0.0, weight = 1.0;
        for (int k = 0; k < beats; ++k, weight *= kPhaseMemory)
            sum += weight * BetweenFrames(salience, end - offset - k * period);
        return sum;
    };
    Phase phase;
    int offsets = 0;
    for (double offset = 0.0; offset < period; offset += 0.5, ++offsets) {
        const double here = score(offset);
        phase.meanScore += here;
        if (here > phase.bestScore) {
            phase.bestScore = here;
            phase.bestOffset = offset;
        }
    }
    phase.meanScore /= offsets;
    // The half-beats of the beats heard best, where they sound strongest
    // within a tenth of a beat (swing, a late off-beat).
    for (double d = -kHalfBeatReach * period; d <= kHalfBeatReach * period; d += 0.5) {
        const double offset = std::fmod(phase.bestOffset + 0.5 * period + d, period);
        if (const double here = score(offset); here > phase.halfScore) {
            phase.halfScore = here;
            phase.halfOffset = offset;
        }
    }
    return phase;
}

bool LiveBeatTracker::Phase::HalvesAlike() const { return halfScore * kFirstSoundDecides >= bestScore; }

std::optional<double> LiveBeatTracker::MusicStarted() const {
    // Sound from the first frame heard on, after the stream's start, is music
    // that was playing before the stretch heard.
    const std::size_t silence = static_cast<std::size_t>(kSilenceBeforeSound * onsets_.FrameRate());
    const std::size_t k = LastLoudAfterSilence(m_.levels, silence, m_.firstFrame == 0);
    if (k >= m_.levels.size()) return std::nullopt;
    // The stream's first frames are centred a little before its first sample.
    return std::max(0.0, onsets_.FrameTime(m_.firstFrame + k));
}

bool LiveBeatTracker::Start(int sampleRate, std::string* error) {
    m_ = Learnt();
    sampleRate_ = sampleRate;
    recent_.clear();
    recentFirst_ = 0;
    return onsets_.Start(sampleRate, error);
}

void LiveBeatTracker::Feed(const float* samples, std::size_t count) {
    recent_.insert(recent_.end(), samples, samples + count);
    fresh_.clear();
    freshBands_.clear();
    onsets_.Feed(samples, count, fresh_, &freshBands_);
    const std::size_t keep = static_cast<std::size_t>(kHearSeconds * onsets_.FrameRate());
    for (std::size_t f = 0; f < fresh_.size(); ++f) {
        const std::size_t frame = m_.firstFrame + m_.strength.size();
        const long centre = std::lround(onsets_.FrameTime(frame) * sampleRate_) - static_cast<long>(recentFirst_);
        m_.strength.push_back(fresh_[f]);
        m_.snare.push_back(SnareOf(freshBands_.data() + f * kOnsetBands));
        m_.levels.push_back(LevelAround(recent_.data(), recent_.size(), centre, sampleRate_));
        if (++m_.sinceListened >= static_cast<std::size_t>(kListenSeconds * onsets_.FrameRate())) {
            if (m_.strength.size() > keep) {
                const std::size_t drop = m_.strength.size() - keep;
                for (std::vector<float>* series : {&m_.strength, &m_.snare, &m_.levels})
                    series->erase(series->begin(), series->begin() + static_cast<long>(drop));
                m_.firstFrame += drop;
            }
            Listen();
            m_.sinceListened = 0;
        }
    }
    if (recent_.size() > kRecentSamples) {
        const std::size_t drop = recent_.size() - kRecentSamples;
        recent_.erase(recent_.begin(), recent_.begin() + static_cast<long>(drop));
        recentFirst_ += drop;
    }
}

void LiveBeatTracker::Listen() {
    const double rate = onsets_.FrameRate();
    const std::vector<float>& s = m_.strength;
    // A start heard since the last listen, while a beat is held, is music
    // starting again after a stop: no longer what the first sound was heard
    // in. (A start that only seems to move as the loudest of the last
    // seconds changes is none.)
    const double newest = onsets_.FrameTime(m_.firstFrame + s.size() - 1);
    const std::optional<double> started = MusicStarted();
    if (m_.beat.locked && started && *started > m_.heardUntil) {
        m_.beat.started = *started;
        m_.beat.restarted = true;
        m_.beat.phaseBySound = false;
        m_.beat.rivalPhase = Rival();
    }
    m_.heardUntil = newest;
    // Silence before the music starts says nothing about its tempo.
    std::size_t from = 0;
    while (from < s.size() && !(s[from] > 1e-3f)) ++from;
    TempoEstimate heard = EstimateTempo(s.data() + from, m_.snare.data() + from, s.size() - from, rate);
    m_.confidence = heard.confidence;
    const bool sure = heard.period > 0.0 && heard.confidence >= kTempoConfident;
    const auto sameTempo = [&heard](double last) { return std::fabs(std::log(heard.bpm / last)) <= kSameTempo; };
    // The tempo heard against the held one, where both are.
    const double heldPeriod = m_.beat.held.period * rate;
    const bool heardBeside = m_.beat.locked && heard.period > 0.0;
    const bool atHeld = heardBeside && std::fabs(std::log(heard.period / heldPeriod)) <= kSameTempo;
    const bool atOctave = heardBeside && AtRatio(heard.period, heldPeriod, kOctaves);
    // Music that clearly goes on at another tempo, listen after listen, lets
    // the held one go.
    if (m_.beat.locked) {
        const bool elsewhere = heardBeside && heard.periodicity >= kClearlyPeriodic && !atHeld && !atOctave;
        if (!elsewhere) {
            m_.beat.elsewhere = Rival();
        } else if (m_.beat.elsewhere.Hear(heard.bpm, sameTempo) >= kLetGoListens && !sure) {
            m_.beat = Beat();
            return;
        }
    }
    // Until a tempo is sure, there is no beat; after, a stretch that is not
    // sure keeps the held tempo but may still steer the beat. The first tempo
    // is handed on only once it is sure twice in a row: a single listen just
    // over the bound is as often the bound's noise as a tempo heard.
    if (!m_.beat.locked) {
        if (!sure) {
            m_.beat.rivalTempo = Rival();
            return;
        }
        if (m_.beat.rivalTempo.Hear(heard.bpm, sameTempo) < kFirstListens) return;
        m_.beat.rivalTempo = Rival();
    }

    double period = sure ? heard.period : heldPeriod;
    bool newTempo = false;
    if (m_.beat.locked && sure) {
        if (atOctave) {
            period = heldPeriod;
            m_.beat.rivalTempo = Rival();
        } else if (!atHeld) {
            // A tempo heard only now and then (a fill, a break) does not move
            // the beat; one heard for a while does.
            const int needed = AtRatio(heard.period, heldPeriod, kCrossRhythms) ? kCrossRhythmListens : kRivalListens;
            if (m_.beat.rivalTempo.Hear(heard.bpm, sameTempo) < needed) period = heldPeriod;
            else newTempo = true;
        } else {
            m_.beat.rivalTempo = Rival();
        }
    }

    // Where beats of that period fall best on the onsets of the last seconds,
    // heard with their loudness rise as the whole-track map hears them.
    std::vector<float> salience = BeatSalience(s, RiseOfLevels(m_.levels, rate));
    if (salience.empty()) salience = s;
    const double end = static_cast<double>(s.size() - 1);
    const Phase phase = WeighPhase(salience, period, std::max(2, static_cast<int>(kPhaseSeconds * rate / period)));
    if (!sure && !(phase.bestScore > 0.0 && phase.bestScore >= kClearPhase * phase.meanScore)) return;
    const double windowTime = onsets_.FrameTime(m_.firstFrame);
    const auto beatAt = [&](double offset) { return windowTime + (end - offset) / rate; };
    const double seconds = period / rate;
    // Where the onsets barely tell the beats from the half-beats, the first
    // sound of the music says which they are: the beat on its grid; none
    // where it says nothing.
    const auto bySound = [&](const Phase& p, std::optional<double> sound) -> std::optional<double> {
        if (!sound || !p.HalvesAlike()) return std::nullopt;
        switch (WhereFirstSoundFalls((beatAt(p.bestOffset) - *sound) / seconds)) {
            case FirstSoundFalls::OnBeat: return beatAt(p.bestOffset);
            case FirstSoundFalls::OnHalfBeat: return beatAt(p.halfOffset);
            case FirstSoundFalls::Between: break;
        }
        return std::nullopt;
    };
    double beat = beatAt(phase.bestOffset);
    if (!m_.beat.locked) {
        const std::optional<double> chosen = bySound(phase, started);
        m_.beat.phaseBySound = chosen.has_value();
        m_.beat.held = BeatLine{0.0, chosen.value_or(beat), seconds};
        m_.beat.downbeat = 0.0;
        m_.beat.locked = true;
        return;
    }
    // Music started again after a stop: once it has been heard for a while,
    // at the tempo the beat goes on with, its own first sound may choose
    // between its beats and half-beats, weighed on it alone.
    if (m_.beat.restarted) {
        const double since = newest - m_.beat.started;
        if (since > kHearSeconds) {
            m_.beat.restarted = false;
        } else if (since >= kRestartHeard && (newTempo || (sure && (atHeld || atOctave)))) {
            m_.beat.restarted = false;
            const int heardAgain = std::max(2, static_cast<int>(since / seconds));
            if (const std::optional<double> chosen = bySound(WeighPhase(salience, period, heardAgain), m_.beat.started)) {
                m_.beat.phaseBySound = true;
                m_.beat.rivalPhase = Rival();
                m_.beat.held = BeatLine{std::round(m_.beat.held.IndexAt(*chosen)), *chosen, seconds};
                return;
            }
        }
    }
    // The beat heard, against the running beat nearest to it. Where the
    // first sound chose the phase, the beats heard best are its half-beats
    // and the two still sound alike, its own beats are heard.
    const auto heldShift = [&] { return (beat - m_.beat.held.TimeOf(std::round(m_.beat.held.IndexAt(beat)))) / seconds; };
    if (m_.beat.phaseBySound && !newTempo && phase.HalvesAlike() && std::fabs(std::fabs(heldShift()) - 0.5) <= kHalfBeatReach)
        beat = beatAt(phase.halfOffset);
    const double index = std::round(m_.beat.held.IndexAt(beat));
    const double expected = m_.beat.held.TimeOf(index);
    const double shift = heldShift();
    const bool elsewhere = std::fabs(shift) > kPhaseJump;
    if (!newTempo && elsewhere) {
        // A few beats that stress the off-beats (a fill, a syncopated bar)
        // do not move the beat; a new phase heard for a while does. Half a
        // beat early and half a beat late are the same phase.
        const auto samePhase = [shift](double last) {
            const double apart = shift - last;
            return std::fabs(apart - std::round(apart)) <= kSamePhase;
        };
        const int needed = m_.beat.phaseBySound ? kSoundPhaseListens : kRivalPhaseListens;
        if (m_.beat.rivalPhase.Hear(shift, samePhase) < needed) return;
    }
    m_.beat.rivalPhase = Rival();
    if (newTempo || elsewhere) {
        m_.beat.phaseBySound = false;
        // A new tempo or phase: its beats from here, numbered on from the running beat.
        m_.beat.held = BeatLine{index, beat, seconds};
        return;
    }
    // The same beat, nudged: small steps, so the phase does not jitter with
    // every listen, and the tempo's small corrections do not reset it.
    m_.beat.held = BeatLine{index, expected + kPhasePull * (beat - expected), seconds};
}

BeatInfo LiveBeatTracker::At(double t) {
    BeatInfo info;
    info.confidence = m_.confidence;
    if (!m_.beat.locked) return info;
    const float bpm = static_cast<float>(60.0 / m_.beat.held.period);
    if (!std::isfinite(bpm) || !fx::AcceptsTempo(bpm)) return info;
    double index = m_.beat.held.IndexAt(t);
    // A steered beat may place the beat a little earlier than the last one
    // did; the phase then waits rather than running back over a beat.
    if (t >= m_.beat.lastTime && m_.beat.lastTime >= 0.0) index = std::max(index, m_.beat.lastIndex);
    m_.beat.lastTime = t;
    m_.beat.lastIndex = index;
    info.hasTempo = true;
    info.bpm = bpm;
    info.barPhase = BarPhaseOfBars((index - m_.beat.downbeat) / kBeatsPerBar);
    info.lastBeat = m_.beat.held.TimeOf(std::floor(index - m_.beat.downbeat) + m_.beat.downbeat);
    // Where the phase waits, the running beat's own last beat may still be
    // to come; the one before it is the last that has sounded.
    while (info.lastBeat > t) info.lastBeat -= m_.beat.held.period;
    return info;
}

void LiveBeatTracker::Tap(double t) {
    if (m_.beat.locked) m_.beat.downbeat = std::round(m_.beat.held.IndexAt(t));
}
