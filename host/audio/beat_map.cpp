#include "host/audio/beat_map.h"

#include <algorithm>
#include <cmath>

#include "framework/beat_tracker.h"
#include "host/audio/beat_chain.h"
#include "host/audio/first_sound.h"
#include "host/audio/loudness_rise.h"
#include "host/audio/onset_strength.h"
#include "host/audio/tempo_estimate.h"

namespace {

// Beats on either side that judge the tempo near a beat: about two bars in all.
constexpr std::size_t kNeighbours = 4;
// A run of this many confident beats starts the beat.
constexpr std::size_t kFirstRun = 4;
// The local tempo is heard over this long a stretch, every kLocalStep seconds.
constexpr double kLocalSeconds = 8.0;
constexpr double kLocalStep = 1.0;
// Near the tempo of the whole track: a local stretch may change the tempo but
// not jump to its half or double.
constexpr double kLocalOctaves = 0.2;

struct Span {
    std::size_t first, count;
};

Span Around(std::size_t i, std::size_t size) {
    const std::size_t first = i >= kNeighbours ? i - kNeighbours : 0;
    const std::size_t last = std::min(size - 1, i + kNeighbours);
    return {first, last - first + 1};
}

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The placed beats slide over to the other half of the grid where their gaps
// add up to about half a beat more or less than the period (a whole beat
// more or less keeps them on their side) within this many gaps:
// the dynamic programme moves a few beats a little at a time (an intro heard
// on its off-beats, the beats then sliding over as the drums come in). A
// period heard a little fast or slow adds up far more slowly than that.
constexpr std::size_t kSlideGaps = 16;
constexpr double kSlide = 0.35;

// The beats frames[first, end) moved onto the grid through the first sound
// (a frame), where the onsets barely choose between it and the half-beats.
// Where the placed beats slide half a beat over, only those off the grid are
// moved. Returns the new end: where the moved beats meet the others, a beat
// may be one too many or too few.
template <class PeriodAt>
std::size_t PutOnFirstSound(std::vector<std::size_t>& frames, std::size_t first, std::size_t end,
                     const std::vector<double>& salience, double sound, PeriodAt periodAt) {
    if (end < first + 2 || sound < 0.0) return end;
    // A first sound more than a bar before the beats (a quiet intro) is too
    // far to count from.
    const double lead = (static_cast<double>(frames[first]) - sound) / periodAt(static_cast<double>(frames[first]));
    if (std::fabs(lead) > 4.0) return end;
    const FirstSoundFalls falls = WhereFirstSoundFalls(lead);
    if (falls == FirstSoundFalls::Between) return end;
    bool off = falls == FirstSoundFalls::OnHalfBeat;
    // Each beat on the grid or half a beat off it, and what sounds at its
    // half-beat (the point halfway to the next beat).
    std::vector<bool> offGrid;
    std::vector<std::size_t> halfway;
    std::vector<double> slid{0.0};  // the gaps' misfit, summed
    std::size_t since = 0;         // the gap after the last slide
    double on = 0.0, between = 0.0;
    for (std::size_t k = first; k < end; ++k) {
        const double period = periodAt(static_cast<double>(frames[k]));
        const double next = k + 1 < end ? static_cast<double>(frames[k + 1]) : frames[k] + period;
        offGrid.push_back(off);
        halfway.push_back(StrongestNear(salience, 0.5 * (static_cast<double>(frames[k]) + next), kHalfBeatReach * period));
        const double here = salience[frames[k]];
        const double there = halfway.back() < salience.size() ? salience[halfway.back()] : 0.0;
        on += off ? there : here;
        between += off ? here : there;
        slid.push_back(slid.back() + (next - static_cast<double>(frames[k])) / period - 1.0);
        const std::size_t gaps = slid.size() - 1;
        for (std::size_t from = std::max(since, gaps > kSlideGaps ? gaps - kSlideGaps : 0); from < gaps; ++from)
            if (const double d = slid.back() - slid[from]; std::fabs(d - std::round(d)) >= kSlide) {
                off = !off;
                since = gaps;
                break;
            }
    }
    if (!(on * kFirstSoundDecides >= between)) return end;
    std::vector<std::size_t> moved;
    for (std::size_t k = first; k < end; ++k) {
        const std::size_t f = offGrid[k - first] ? halfway[k - first] : frames[k];
        // A half-beat past the end of the track is no beat.
        if (f >= salience.size()) continue;
        if (!moved.empty() && offGrid[k - first] != offGrid[k - first - 1]) {
            // Where the placed beats slid over, the moved beats meet the
            // others about half a beat or a beat and a half apart: one beat
            // between them, not two or none.
            const double period = periodAt(static_cast<double>(f));
            const double gap = static_cast<double>(f) - static_cast<double>(moved.back());
            const std::size_t between = StrongestNear(salience, 0.5 * static_cast<double>(moved.back() + f), kHalfBeatReach * period);
            if (gap < 0.75 * period) {
                moved.back() = between;
                continue;
            }
            if (gap > 1.25 * period) moved.push_back(between);
        }
        moved.push_back(f);
    }
    frames.erase(frames.begin() + static_cast<long>(first), frames.begin() + static_cast<long>(end));
    frames.insert(frames.begin() + static_cast<long>(first), moved.begin(), moved.end());
    return first + moved.size();
}

}  // namespace

BeatMap BeatMap::Build(const std::vector<float>& strength, const std::vector<float>& snare,
                       const std::vector<float>& rise,
                       double frameRate, double firstTime, double firstSound) {
    BeatMap map;
    const std::size_t n = strength.size();
    // A snare frame for every strength frame, or none at all.
    auto snareFrom = [&snare, n](std::size_t start) { return snare.size() >= n ? snare.data() + start : nullptr; };
    const TempoEstimate whole = EstimateTempo(strength.data(), snareFrom(0), n, frameRate);
    map.heardBpm_ = static_cast<float>(whole.bpm);
    map.heardConfidence_ = whole.confidence;
    if (!(whole.period > 0.0)) return map;

    // The tempo through the track: stretches heard one at a time, near the
    // tempo of the whole.
    const std::size_t window = std::min(n, static_cast<std::size_t>(kLocalSeconds * frameRate));
    const std::size_t step = std::max<std::size_t>(1, static_cast<std::size_t>(kLocalStep * frameRate));
    std::vector<double> centres, periods;
    std::vector<float> sureness;
    for (std::size_t from = 0;; from += step) {
        const std::size_t start = std::min(from, n - window);
        const TempoEvidence heard(strength.data() + start, snareFrom(start), window, frameRate);
        TempoEstimate local = heard.Weigh(TempoPrior{whole.bpm, kLocalOctaves});
        if (!(local.period > 0.0)) local = whole;
        // How sure the stretch is of that tempo, heard without the track's
        // help: sure of the same tempo, or not sure at all.
        const TempoEstimate alone = heard.Weigh();
        const bool agree = alone.period > 0.0 && std::fabs(std::log(alone.bpm / local.bpm)) <= std::log(1.04);
        centres.push_back(static_cast<double>(start) + 0.5 * static_cast<double>(window));
        periods.push_back(local.period);
        sureness.push_back(agree ? alone.confidence : 0.0f);
        if (start + window >= n) break;
    }
    // A stretch that hears a different tempo from both its neighbours is an
    // accident of that stretch.
    std::vector<double> smooth(periods);
    for (std::size_t i = 0; i < periods.size(); ++i) {
        std::vector<double> near;
        for (std::size_t j = i >= 2 ? i - 2 : 0; j < std::min(periods.size(), i + 3); ++j) near.push_back(periods[j]);
        smooth[i] = Median(near);
    }
    auto localAt = [&centres](double frame, const auto& values) -> double {
        if (frame <= centres.front()) return values.front();
        if (frame >= centres.back()) return values.back();
        const std::size_t i = static_cast<std::size_t>(
            std::upper_bound(centres.begin(), centres.end(), frame) - centres.begin());
        const double f = (frame - centres[i - 1]) / (centres[i] - centres[i - 1]);
        return values[i - 1] * (1.0 - f) + values[i] * f;
    };

    // What the beats are placed on: the strength and the loudness rise.
    const std::vector<float> salience = BeatSalience(strength, rise);
    if (salience.empty()) return map;
    const std::vector<double> onset(salience.begin(), salience.end());

    std::vector<std::size_t> frames = BestBeatChain(onset, [&](double frame) { return localAt(frame, smooth); });

    // Beats in the silence before the music starts or after it ends are the
    // tempo carried on, not beats heard.
    std::vector<double> heard;
    for (std::size_t f : frames) heard.push_back(onset[f]);
    const double typical = Median(heard);
    std::size_t first = 0, end = frames.size();
    while (first < end && onset[frames[first]] < 0.2 * typical) ++first;
    while (end > first && onset[frames[end - 1]] < 0.2 * typical) --end;

    end = PutOnFirstSound(frames, first, end, onset, firstSound < 0.0 ? -1.0 : (firstSound - firstTime) * frameRate,
                    [&](double frame) { return localAt(frame, smooth); });

    std::vector<double> times;
    std::vector<float> confidence;
    for (std::size_t k = first; k < end; ++k) {
        const std::size_t f = frames[k];
        // The strength's own peak, to a fraction of a frame.
        double at = static_cast<double>(f);
        if (f >= 1 && f + 1 < n) {
            const double a = onset[f - 1], b = onset[f], c = onset[f + 1];
            const double d = a - 2.0 * b + c;
            if (d < 0.0 && b >= a && b >= c) at += std::clamp(0.5 * (a - c) / d, -0.5, 0.5);
        }
        times.push_back(firstTime + at / frameRate);
        confidence.push_back(static_cast<float>(localAt(static_cast<double>(f), sureness)));
    }

    map.placed_ = times;
    std::size_t start = 0;
    for (std::size_t run = 0; start + run < times.size() && run < kFirstRun;)
        run = confidence[start + run] >= kTempoConfident ? run + 1 : (++start, 0);
    if (start + kFirstRun > times.size()) return map;
    map.times_.assign(times.begin() + static_cast<long>(start), times.end());
    map.confidence_.assign(confidence.begin() + static_cast<long>(start), confidence.end());
    return map;
}

bool BeatMap::Analyse(const std::vector<float>& samples, int sampleRate, BeatMap& map,
                      std::string* error) {
    OnsetStrength onsets;
    if (!onsets.Start(sampleRate, error)) return false;
    std::vector<float> strength, bands;
    onsets.Feed(samples.data(), samples.size(), strength, &bands);
    const std::vector<float> rise =
        LoudnessRise(samples, sampleRate, strength.size(), onsets.FrameRate(), onsets.FrameTime(0));
    map = Build(strength, SnareOf(bands), rise, onsets.FrameRate(), onsets.FrameTime(0), FirstSound(samples, sampleRate));
    return true;
}

double BeatMap::FirstSound(const std::vector<float>& samples, int sampleRate) {
    const std::size_t block = static_cast<std::size_t>(std::max(1, sampleRate / 200));
    std::vector<float> levels;
    for (std::size_t i = 0; i + block <= samples.size(); i += block) {
        double energy = 0.0;
        for (std::size_t j = i; j < i + block; ++j) energy += static_cast<double>(samples[j]) * samples[j];
        levels.push_back(static_cast<float>(std::sqrt(energy / static_cast<double>(block))));
    }
    const std::size_t k = FirstLoudLevel(levels);
    if (k >= levels.size()) return -1.0;
    return static_cast<double>(k * block) / sampleRate;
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
