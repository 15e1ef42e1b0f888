#include "host/audio/beat_map.h"

#include <algorithm>
#include <cmath>

#include "framework/beat_tracker.h"
#include "host/audio/beat_evidence.h"

namespace {

// Beats on either side that judge a beat: about two bars in all.
constexpr std::size_t kNeighbours = 4;
constexpr float kConfident = 0.5f;
// A run of this many confident beats starts the beat; anything before it is
// the tracker still finding its way.
constexpr std::size_t kFirstRun = 4;

struct Span {
    std::size_t first, count;
};

Span Around(std::size_t i, std::size_t size) {
    const std::size_t first = i >= kNeighbours ? i - kNeighbours : 0;
    const std::size_t last = std::min(size - 1, i + kNeighbours);
    return {first, last - first + 1};
}

}  // namespace

BeatMap BeatMap::Build(const std::vector<double>& aubioBeats, const std::vector<Onset>& onsets) {
    BeatMap map;
    const std::size_t n = aubioBeats.size();
    if (n < kFirstRun) return map;

    // aubio's beats scatter by a few hundredths of a second; the onsets they
    // fall on do not.
    std::vector<double> onSound(aubioBeats);
    for (std::size_t k = 0; k < n; ++k) {
        const Span span = Around(k, n);
        const double window = OnsetWindow(MedianInterval(aubioBeats.data() + span.first, span.count));
        if (const Onset* on = NearestOnset(onsets, aubioBeats[k], window)) onSound[k] = on->time;
    }

    std::vector<double> times;
    std::vector<float> confidence;
    for (std::size_t k = 0; k < n; ++k) {
        const Span span = Around(k, n);
        const double* near = onSound.data() + span.first;
        const double aubioPeriod = MedianInterval(near, span.count);
        const double window = OnsetWindow(aubioPeriod);
        const bool half = MayBeHalfTempo(aubioPeriod) &&
                          HalfwayRatio(near, span.count, onsets, window) >= kHalfwayIsBeat;
        const double period = aubioPeriod / (half ? 2.0 : 1.0);

        std::vector<long> indices;
        std::vector<double> spanTimes;
        long index = 0;
        for (std::size_t j = 0; j < span.count; ++j) {
            if (j > 0) index += std::max(1L, std::lround((near[j] - near[j - 1]) / period));
            indices.push_back(index);
            spanTimes.push_back(near[j]);
        }
        BeatLine line;
        const float beatConfidence =
            FitBeatLine(indices.data(), spanTimes.data(), span.count, line)
                ? LineConfidence(OnsetSupport(near, span.count, onsets, window), line)
                : 0.0f;

        // This beat, then those aubio skipped before the next one (every
        // other beat at half tempo, any it lost in a quiet patch), each moved
        // onto the sound it falls on when there is one.
        const long between =
            k + 1 < n ? std::max(1L, std::lround((onSound[k + 1] - onSound[k]) / period)) : 1;
        for (long s = 0; s < between; ++s) {
            double t = onSound[k];
            if (s > 0) {
                t += (onSound[k + 1] - onSound[k]) * static_cast<double>(s) / static_cast<double>(between);
                if (const Onset* on = NearestOnset(onsets, t, window)) t = on->time;
            }
            if (!times.empty() && t <= times.back()) continue;
            times.push_back(t);
            confidence.push_back(beatConfidence);
        }
    }

    std::size_t start = 0;
    for (std::size_t run = 0; start + run < times.size() && run < kFirstRun;)
        run = confidence[start + run] >= kConfident ? run + 1 : (++start, 0);
    if (start + kFirstRun > times.size()) return map;
    map.times_.assign(times.begin() + static_cast<long>(start), times.end());
    map.confidence_.assign(confidence.begin() + static_cast<long>(start), confidence.end());

    // aubio needs a few seconds of music before it gives beats; the whole
    // track is known, so the beat goes back over the sounds that keep it.
    const double period = map.PeriodNear(0);
    const double window = OnsetWindow(period);
    for (const Onset* on; (on = NearestOnset(onsets, map.times_.front() - period, window));) {
        if (on->time >= map.times_.front()) break;
        map.times_.insert(map.times_.begin(), on->time);
        map.confidence_.insert(map.confidence_.begin(), map.confidence_.front());
    }
    return map;
}

bool BeatMap::Analyse(const std::vector<float>& samples, int sampleRate, BeatMap& map,
                      std::string* error) {
    AudioEvents events;
    if (!events.Start(sampleRate, error)) return false;
    std::vector<double> beats;
    std::vector<Onset> onsets;
    events.Feed(samples.data(), samples.size(), beats, onsets);
    map = Build(beats, onsets);
    return true;
}

double BeatMap::PeriodNear(std::size_t i) const {
    const Span span = Around(i, times_.size());
    return (times_[span.first + span.count - 1] - times_[span.first]) /
           static_cast<double>(span.count - 1);
}

BeatInfo BeatMap::At(double t) const {
    BeatInfo info;
    if (empty() || t < times_.front()) return info;
    const std::size_t i = static_cast<std::size_t>(
        std::upper_bound(times_.begin(), times_.end(), t) - times_.begin() - 1);
    double position;
    if (i + 1 < times_.size())
        position = static_cast<double>(i) + (t - times_[i]) / (times_[i + 1] - times_[i]);
    else
        position = static_cast<double>(i) + (t - times_[i]) / PeriodNear(i);
    const float bpm = static_cast<float>(60.0 / PeriodNear(i));
    if (!std::isfinite(bpm) || !fx::AcceptsTempo(bpm)) return info;
    info.hasTempo = true;
    info.bpm = bpm;
    info.barPhase = BarPhaseOfBars(position / kBeatsPerBar);
    info.confidence = confidence_[i];
    info.lastBeat = i + 1 < times_.size() ? times_[i]
                                         : times_[i] + std::floor(position - static_cast<double>(i)) * PeriodNear(i);
    return info;
}

float BeatMap::Tempo() const {
    if (empty()) return 0.0f;
    // The mean gap, not the median: with swing the gaps alternate long and short.
    return static_cast<float>(60.0 * static_cast<double>(times_.size() - 1) /
                              (times_.back() - times_.front()));
}

float BeatMap::Confidence() const {
    if (confidence_.empty()) return 0.0f;
    float sum = 0.0f;
    for (float c : confidence_) sum += c;
    return sum / static_cast<float>(confidence_.size());
}
