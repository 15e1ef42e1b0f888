#include "host/audio/live_beat_tracker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/beat_tracker.h"
#include "host/audio/beat_chain.h"
#include "host/audio/first_sound.h"
#include "host/audio/loudness_rise.h"

namespace {

// The tracker hears the last kHearSeconds, every kListenSeconds.
constexpr double kHearSeconds = 8.0;
constexpr double kListenSeconds = 0.1;
// Listens in as long as the tracker hears at once.
constexpr int kHearListens = static_cast<int>(kHearSeconds / kListenSeconds);
// A tempo this far from another (log ratio) is the same tempo.
constexpr double kSameTempo = 0.04;
// A pulse is first handed on once this many listens in a row are sure of
// it: a single listen just over the bound is as often the bound's noise.
constexpr int kFirstListens = 2;
// Another pulse takes over once heard this many listens in a row: a fill or
// a break heard for a moment moves nothing.
constexpr int kRivalListens = 12;
// Three against two or four against three on the held beat is what a dotted
// figure, a hemiola or a dotted-eighth echo plays over the same metre, and a
// listener keeps the beat through it: such a tempo takes over only once it
// has lasted as long as the tracker hears at once.
constexpr double kCrossRhythms[] = {1.5, 2.0 / 3.0, 4.0 / 3.0, 0.75};
// The music settles the other level of the held pulse once this many
// listens in a row are sure of it: as long as the tracker hears at once,
// since a half-time bar or a double-time fill is no change of level.
constexpr int kLevelListens = kHearListens;
// The latest beats placed on the last seconds, each carried forward by the
// period, give where the beat is heard now: one alone jitters with the
// player's timing.
constexpr int kAnchorBeats = 4;
// Where the beats fall is judged over the last seconds, each older beat
// counting this much less than the one after it.
constexpr double kPhaseMemory = 0.9;
// Each listen moves the running beat this far towards the beat heard.
constexpr double kPhasePull = 0.3;
// A beat heard more than this fraction of a beat from the running one is a
// different phase (the off-beats, say): it takes over only once heard,
// within kSamePhase, this many listens in a row.
constexpr double kPhaseJump = 0.2;
constexpr double kSamePhase = 0.1;
constexpr int kRivalPhaseListens = 20;
// The first sound of the music is found in time while the tracker could
// still be hearing the music that followed it (twice as long as it hears);
// after that, as the beat it fell on, counted on by the running beat.
constexpr double kFirstSoundSpeaks = 2.0 * kHearSeconds;
// Beats from the first sound over which its grid is still where it was: a
// period heard 1 % off moves it less than a tenth of a beat over two bars.
constexpr double kFirstSoundGrid = 2.0 * kBeatsPerBar;
// A sound after this long a silence (every level 40 dB under the loudest of
// the last seconds) is music starting, or starting again after a stop.
constexpr double kSilenceBeforeSound = 0.5;
// Samples kept for the levels of the frames still to come: a frame's time is
// half its 1024-sample window behind the newest sample, and its level reaches
// a little either side of that.
constexpr std::size_t kRecentSamples = 4096;
// No first sound counted by the running beat.
constexpr double kNoStart = std::numeric_limits<double>::quiet_NaN();

bool AtRatio(double ratio, double to) { return std::fabs(std::log(ratio / to)) <= kSameTempo; }

bool AtOctave(double ratio) { return AtRatio(ratio, 2.0) || AtRatio(ratio, 0.5); }

bool AtCrossRhythm(double ratio) {
    return std::any_of(std::begin(kCrossRhythms), std::end(kCrossRhythms), [ratio](double r) { return AtRatio(ratio, r); });
}

}  // namespace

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

void LiveBeatTracker::HearStarts() {
    const std::size_t silence = static_cast<std::size_t>(kSilenceBeforeSound * onsets_.FrameRate());
    const std::size_t k = LastLoudAfterSilence(m_.levels, silence, m_.firstFrame == 0);
    const double newest = onsets_.FrameTime(m_.firstFrame + m_.levels.size() - 1);
    // A start heard since the last listen; one that only seems to move as
    // the loudest of the last seconds changes is none. Music starting again
    // after a stop may start on another phase: the running one has no
    // evidence behind it any more.
    if (k < m_.levels.size()) {
        const double started = std::max(0.0, onsets_.FrameTime(m_.firstFrame + k));
        if (started > m_.heardUntil) {
            m_.started = started;
            m_.startIndex = kNoStart;
            m_.phaseHeld = 0;
        }
    }
    m_.heardUntil = newest;
}

void LiveBeatTracker::Listen() {
    HearStarts();
    const std::vector<float>& s = m_.strength;
    // Silence before the music starts says nothing about its tempo.
    std::size_t from = 0;
    while (from < s.size() && !(s[from] > 1e-3f)) ++from;
    const TempoEstimate heard =
        EstimateTempo(s.data() + from, m_.snare.data() + from, s.size() - from, onsets_.FrameRate());
    m_.confidence = heard.pulseConfidence;
    const bool pulseSure = heard.period > 0.0 && heard.pulseConfidence >= kTempoConfident;
    const bool levelSure = pulseSure && heard.confidence >= kTempoConfident;
    const auto samePulse = [&heard](double bpm) {
        const double ratio = heard.bpm / bpm;
        return AtRatio(ratio, 1.0) || AtOctave(ratio);
    };
    if (Beating()) {
        Follow(heard, pulseSure, levelSure);
    } else if (!pulseSure) {
        m_.state = State::kListening;
        m_.candidate = Rival();
    } else if (m_.candidate.Hear(heard.bpm, samePulse) < kFirstListens) {
        m_.state = State::kTentative;
    } else {
        m_.candidate = Rival();
        LockTo(heard, levelSure);
    }
    // While the first sound is recent, it is counted in the running beat's beats.
    if (Beating() && m_.started >= 0.0 && Time() - m_.started <= kFirstSoundSpeaks)
        m_.startIndex = m_.held.IndexAt(m_.started);
}

void LiveBeatTracker::Follow(const TempoEstimate& heard, bool pulseSure, bool levelSure) {
    const double period = heard.period / onsets_.FrameRate();
    const double ratio = heard.period > 0.0 ? period / m_.held.period : 0.0;
    const bool same = heard.period > 0.0 && AtRatio(ratio, 1.0);
    const bool octave = heard.period > 0.0 && AtOctave(ratio);
    if (pulseSure && (same || octave)) {
        m_.state = State::kLocked;
        m_.candidate = Rival();
        if (same) {
            m_.level = Rival();
            if (levelSure) m_.levelSure = true, m_.otherLevel = 0.0;
            Steer(period, Steering::kFollow);
            return;
        }
        // The held pulse at its other level. A level the music settled stays
        // through a half-time or double-time passage, however long; a level
        // guessed moves once the music has settled the other for a while.
        if (m_.levelSure || !levelSure ||
            m_.level.Hear(ratio, [ratio](double last) { return AtRatio(ratio, last); }) < kLevelListens) {
            if (!levelSure) m_.level = Rival();
            Steer(m_.held.period, Steering::kFollow);
            return;
        }
        m_.level = Rival();
        // The beat nearest the latest heard keeps its place; at the slower
        // level, the beats kept are those the music places its slower beats on.
        const HeardBeats slower = BeatsOf(period);
        const double index = std::round(m_.held.IndexAt(slower.found ? slower.time : Time()));
        const double scale = 1.0 / ratio > 1.5 ? 2.0 : 0.5;
        const BeatLine before = m_.held;
        m_.held = BeatLine{std::round(index * scale), before.TimeOf(index), period};
        m_.downbeat = std::round(m_.downbeat * scale);
        m_.startIndex *= scale;
        if (m_.lastTime >= 0.0) m_.lastIndex = m_.held.IndexAt(m_.lastTime);
        m_.levelSure = true;
        m_.otherLevel = 0.0;
        return;
    }
    if (pulseSure) {
        // Another pulse: the new beat once it lasts, numbered on from the held one.
        m_.state = State::kRelocking;
        const int needed = AtCrossRhythm(ratio) ? kHearListens : kRivalListens;
        if (m_.candidate.Hear(heard.bpm, [&heard](double last) { return AtRatio(heard.bpm / last, 1.0); }) >= needed) {
            m_.candidate = Rival();
            LockTo(heard, levelSure);
            return;
        }
        Steer(m_.held.period, Steering::kHold);
        return;
    }
    m_.state = State::kHolding;
    m_.candidate = Rival();
    // The held pulse heard, if not surely (a breakdown over the kick, a
    // bassline alone), still nudges the beat towards its beats.
    Steer(m_.held.period, same || octave ? Steering::kNudge : Steering::kHold);
}

void LiveBeatTracker::LockTo(const TempoEstimate& heard, bool levelSure) {
    const double period = heard.period / onsets_.FrameRate();
    const HeardBeats beats = BeatsOf(period);
    const double beat = beats.found ? Chosen(beats, period) : Time();
    const bool locked = m_.held.period > 0.0;
    // A new tempo's beats are numbered on from the running beat. Its music
    // did not start with the old tempo's first sound.
    const double index = locked ? std::round(m_.held.IndexAt(beat)) : 0.0;
    m_.startIndex = kNoStart;
    m_.held = BeatLine{index, beat, period};
    m_.state = State::kLocked;
    m_.phase = m_.level = Rival();
    m_.phaseHeld = 0;
    m_.levelSure = levelSure;
    m_.otherLevel = heard.otherLevel;
}

void LiveBeatTracker::Steer(double period, Steering how) {
    if (how == Steering::kHold) {
        const double index = std::round(m_.held.IndexAt(Time()));
        m_.held = BeatLine{index, m_.held.TimeOf(index), period};
        return;
    }
    const HeardBeats beats = BeatsOf(period);
    const double beat = beats.found ? Chosen(beats, period) : m_.held.TimeOf(std::round(m_.held.IndexAt(Time())));
    const double index = std::round(m_.held.IndexAt(beat));
    const double expected = m_.held.TimeOf(index);
    const double shift = (beat - expected) / m_.held.period;
    if (std::fabs(shift) > kPhaseJump) {
        if (how == Steering::kNudge) {
            m_.held = BeatLine{index, expected, period};
            return;
        }
        // A few beats that stress the off-beats (a fill, a syncopated bar)
        // do not move the beat; a new phase heard for a while does. Half a
        // beat early and half a beat late are the same phase.
        const auto samePhase = [shift](double last) {
            const double apart = shift - last;
            return std::fabs(apart - std::round(apart)) <= kSamePhase;
        };
        // A phase just found, with little heard behind it, gives way as
        // readily as it was found.
        const int needed = std::clamp(m_.phaseHeld, kFirstListens, kRivalPhaseListens);
        if (m_.phase.Hear(shift, samePhase) < needed) {
            m_.held = BeatLine{index, expected, period};
            return;
        }
        m_.phase = Rival();
        m_.phaseHeld = 0;
        // The first sound stays where it fell, counted by the new phase.
        m_.startIndex += index - m_.held.IndexAt(beat);
        m_.held = BeatLine{index, beat, period};
        return;
    }
    m_.phase = Rival();
    if (how == Steering::kFollow) ++m_.phaseHeld;
    // The same beat, nudged: small steps, so the phase does not jitter with
    // every listen, and the tempo's small corrections do not reset it.
    m_.held = BeatLine{index, expected + kPhasePull * (beat - expected), period};
}

LiveBeatTracker::HeardBeats LiveBeatTracker::BeatsOf(double period) const {
    const double rate = onsets_.FrameRate();
    const std::vector<float> salience = BeatSalience(m_.strength, RiseOfLevels(m_.levels, rate));
    const std::vector<double> x(salience.empty() ? m_.strength.begin() : salience.begin(),
                                salience.empty() ? m_.strength.end() : salience.end());
    const double frames = period * rate;
    // The latest beats count most: music that goes on at another phase (a
    // cut, a restart) is heard there within a few beats.
    std::vector<double> recent(x);
    const double fade = std::pow(kPhaseMemory, 1.0 / frames);
    double weight = 1.0;
    for (std::size_t i = recent.size(); i-- > 0; weight *= fade) recent[i] *= weight;
    const std::vector<std::size_t> chain = BestBeatChain(recent, [frames](double) { return frames; });
    HeardBeats heard;
    if (chain.empty()) return heard;
    // The latest beats and the half-beats before them, each carried forward
    // to where the latest beat falls, and how strong each sounds.
    const std::size_t n = std::min<std::size_t>(kAnchorBeats, chain.size() - 1);
    if (n == 0) return heard;
    double at = 0.0, halfAt = 0.0, on = 0.0, between = 0.0;
    for (std::size_t k = chain.size() - n; k < chain.size(); ++k) {
        const double ahead = static_cast<double>(chain.size() - 1 - k) * frames;
        const std::size_t half = StrongestNear(x, 0.5 * static_cast<double>(chain[k - 1] + chain[k]), kHalfBeatReach * frames);
        at += static_cast<double>(chain[k]) + ahead;
        halfAt += static_cast<double>(half) + ahead + 0.5 * frames;
        on += x[chain[k]];
        between += x[half];
    }
    const double first = onsets_.FrameTime(m_.firstFrame);
    heard.found = true;
    heard.time = first + at / static_cast<double>(n) / rate;
    heard.half = first + halfAt / static_cast<double>(n) / rate - 0.5 * period;
    heard.alike = !(on > kFirstSoundDecides * between);
    return heard;
}

double LiveBeatTracker::Chosen(const HeardBeats& beats, double period) const {
    // Within two bars of the music's first sound, the few beats heard may
    // place the beat between its beats and half-beats (a syncopated stab
    // heard as the beat); the music started on a beat of its grid.
    const bool heardStart = m_.started >= 0.0;
    const double fromStart = (beats.time - m_.started) / period;
    if (heardStart && fromStart <= kFirstSoundGrid && WhereFirstSoundFalls(fromStart) == FirstSoundFalls::Between)
        return m_.started + std::round(fromStart) * period;
    if (!beats.alike) return beats.time;
    // While the first sound is recent, it is found in time; after that, in
    // beats counted on from it by the running beat, which carry no error of
    // the period however long ago it was.
    const bool recent = heardStart && Time() - m_.started <= kFirstSoundSpeaks;
    const double lead = recent ? fromStart : m_.held.IndexAt(beats.time) - m_.startIndex;
    if (recent || !std::isnan(m_.startIndex)) {
        switch (WhereFirstSoundFalls(lead)) {
            case FirstSoundFalls::OnBeat: return beats.time;
            case FirstSoundFalls::OnHalfBeat: return beats.half;
            case FirstSoundFalls::Between: break;
        }
    }
    if (m_.held.period <= 0.0) return beats.time;
    const auto off = [this](double t) {
        const double shift = m_.held.IndexAt(t);
        return std::fabs(shift - std::round(shift));
    };
    return off(beats.half) < off(beats.time) ? beats.half : beats.time;
}

BeatInfo LiveBeatTracker::At(double t) {
    BeatInfo info;
    info.confidence = m_.confidence;
    if (!Beating()) return info;
    const float bpm = static_cast<float>(60.0 / m_.held.period);
    if (!std::isfinite(bpm) || !fx::AcceptsTempo(bpm)) return info;
    double index = m_.held.IndexAt(t);
    // A steered beat may place the beat a little earlier than the last one
    // did; the phase then waits rather than running back over a beat.
    if (t >= m_.lastTime && m_.lastTime >= 0.0) index = std::max(index, m_.lastIndex);
    m_.lastTime = t;
    m_.lastIndex = index;
    info.hasTempo = true;
    info.bpm = bpm;
    if (!m_.levelSure && m_.otherLevel > 0.0) info.otherBpm = bpm * static_cast<float>(m_.otherLevel);
    info.barPhase = BarPhaseOfBars((index - m_.downbeat) / kBeatsPerBar);
    info.lastBeat = m_.held.TimeOf(std::floor(index - m_.downbeat) + m_.downbeat);
    // Where the phase waits, the running beat's own last beat may still be
    // to come; the one before it is the last that has sounded.
    while (info.lastBeat > t) info.lastBeat -= m_.held.period;
    return info;
}

void LiveBeatTracker::Tap(double t) {
    if (Beating()) m_.downbeat = std::round(m_.held.IndexAt(t));
}
