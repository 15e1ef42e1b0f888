#include "host/audio/live_beat_tracker.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "framework/beat_tracker.h"

namespace {

// Beats looked at together: two bars, enough to trust a tempo and short
// enough to follow a change within a few bars.
constexpr std::size_t kLineBeats = 8;
// A line needs this many beats before it may be believed.
constexpr std::size_t kLockBeats = 6;
constexpr float kConfident = 0.5f;
// Onsets are found a little after they happen (aubio waits to see the peak):
// only beats at least this old are checked against them.
constexpr double kOnsetLag = 0.1;
constexpr double kOnsetMemory = 12.0;

template <typename T>
void KeepLast(std::vector<T>& items, std::size_t count) {
    if (items.size() > count) items.erase(items.begin(), items.end() - static_cast<long>(count));
}

}  // namespace

bool LiveBeatTracker::Start(int sampleRate, std::string* error) {
    m_ = Learnt();
    return events_.Start(sampleRate, error);
}

void LiveBeatTracker::Feed(const float* samples, std::size_t count) {
    newBeats_.clear();
    newOnsets_.clear();
    events_.Feed(samples, count, newBeats_, newOnsets_);
    m_.onsets.insert(m_.onsets.end(), newOnsets_.begin(), newOnsets_.end());
    const double now = events_.Time();
    m_.onsets.erase(m_.onsets.begin(),
                  std::find_if(m_.onsets.begin(), m_.onsets.end(),
                               [&](const Onset& o) { return o.time >= now - kOnsetMemory; }));
    for (double beat : newBeats_) OnBeat(beat);
}

void LiveBeatTracker::OnBeat(double beat) {
    if (!m_.beats.empty() && beat <= m_.beats.back()) return;
    m_.beats.push_back(beat);
    KeepLast(m_.beats, kLineBeats);
    if (m_.beats.size() < 4) return;

    // aubio's period as it is now: it changes its mind within a beat or two.
    const std::size_t recent = 4;
    const double aubioPeriod = MedianInterval(m_.beats.data() + m_.beats.size() - recent, recent);
    const double window = OnsetWindow(aubioPeriod);
    // Onsets are known a little after they sound: older beats are settled.
    const double settledBefore = events_.Time() - kOnsetLag;
    const std::size_t settled = static_cast<std::size_t>(
        std::upper_bound(m_.beats.begin(), m_.beats.end(), settledBefore) - m_.beats.begin());

    // Sounds halfway between aubio's beats as strong as those on them: aubio
    // follows every other beat. Once doubled, they must fade well below that
    // before the tracker goes back, so it does not flip on every bar.
    const float halfway = HalfwayRatio(m_.beats.data(), settled, m_.onsets, window);
    m_.halfTempo = MayBeHalfTempo(aubioPeriod) &&
                   halfway >= (m_.halfTempo ? 0.6f * kHalfwayIsBeat : kHalfwayIsBeat);
    double period = aubioPeriod;

    // The line keeps the beats that fall on a sound, sitting on it (aubio's
    // own times scatter by a few hundredths of a second), and the newest,
    // whose sound is not known yet.
    std::vector<IndexedBeat> kept;
    for (const IndexedBeat& b : m_.line) {
        if (b.time > settledBefore) {
            kept.push_back(b);
        } else if (const Onset* on = NearestOnset(m_.onsets, b.time, window)) {
            kept.push_back({b.index, on->time});
        }
    }
    kept.push_back({0, beat});
    // Numbered backwards from the newest in beats of the current period, so a
    // missed beat leaves a gap in the numbers instead of bending the line.
    const long previous = kept.size() >= 2 ? kept[kept.size() - 2].index : 0;
    for (std::size_t i = kept.size() - 1; i > 0; --i)
        kept[i - 1].index = kept[i].index - std::max(1L, std::lround((kept[i].time - kept[i - 1].time) / period));
    // aubio running at twice the music's tempo puts every other beat on
    // silence: the heard ones are then all an even number apart.
    long step = 0;
    for (std::size_t i = 1; i < kept.size(); ++i) step = std::gcd(step, kept[i].index - kept[i - 1].index);
    if (step > 1 && kept.size() >= 3) {
        for (IndexedBeat& b : kept) b.index = kept.back().index - (kept.back().index - b.index) / step;
        period *= static_cast<double>(step);
    } else if (m_.halfTempo) {
        for (IndexedBeat& b : kept) b.index = kept.back().index - (kept.back().index - b.index) * 2;
        period /= 2.0;
    }
    // The beat before the newest keeps its number, so the count goes on.
    if (kept.size() >= 2) {
        const long shift = previous - kept[kept.size() - 2].index;
        for (IndexedBeat& b : kept) b.index += shift;
    }
    m_.line = std::move(kept);
    while (m_.line.size() > 2 && m_.line.back().index - m_.line.front().index >= static_cast<long>(kLineBeats))
        m_.line.erase(m_.line.begin());

    std::vector<long> indices;
    std::vector<double> times;
    std::size_t heard = 0;
    for (const IndexedBeat& b : m_.line) {
        indices.push_back(b.index);
        times.push_back(b.time);
        if (b.time <= settledBefore) ++heard;
    }
    BeatLine line;
    if (!FitBeatLine(indices.data(), times.data(), m_.line.size(), line)) {
        m_.confidence = 0.0f;
        return;
    }
    // Of the beats the line spans, how many were heard.
    const long span = m_.line.back().index - m_.line.front().index;
    // (At half tempo aubio gives only every other beat of the span.)
    const double slots = static_cast<double>(span) / (m_.halfTempo && step <= 1 ? 2.0 : 1.0);
    const float support = static_cast<float>(std::min(1.0, static_cast<double>(heard) / slots));
    const float fill = std::min(1.0f, static_cast<float>(span + 1) / kLockBeats);
    m_.confidence = LineConfidence(support, line) * fill;
    const float bpm = static_cast<float>(60.0 / line.period);
    if (m_.confidence < kConfident || !std::isfinite(bpm) || !fx::AcceptsTempo(bpm)) return;
    if (!m_.locked) {
        m_.downbeat = static_cast<double>(m_.line.front().index);
    } else if (std::fabs(m_.held.IndexAt(beat) - line.IndexAt(beat)) > 0.5) {
        // The numbering changed (aubio changed its mind about the tempo):
        // keep the bar where the held line had it.
        const double heldBeats = m_.held.IndexAt(beat) - m_.downbeat;
        m_.downbeat = std::round(line.IndexAt(beat) - heldBeats);
        m_.lastIndex += line.IndexAt(beat) - m_.held.IndexAt(beat);
    }
    m_.held = line;
    m_.locked = true;
}

BeatInfo LiveBeatTracker::At(double t) {
    BeatInfo info;
    info.confidence = m_.confidence;
    if (!m_.locked) return info;
    double index = m_.held.IndexAt(t);
    // A new line may place the beat a little earlier than the last one did;
    // the phase then waits rather than running back over a beat.
    if (t >= m_.lastTime && m_.lastTime >= 0.0) index = std::max(index, m_.lastIndex);
    m_.lastTime = t;
    m_.lastIndex = index;
    info.hasTempo = true;
    info.bpm = static_cast<float>(60.0 / m_.held.period);
    info.barPhase = BarPhaseOfBars((index - m_.downbeat) / kBeatsPerBar);
    info.lastBeat = m_.held.TimeOf(std::floor(index - m_.downbeat) + m_.downbeat);
    return info;
}

void LiveBeatTracker::Tap(double t) {
    if (m_.locked) m_.downbeat = std::round(m_.held.IndexAt(t));
}
