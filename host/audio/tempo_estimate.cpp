#include "host/audio/tempo_estimate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/audio/between_frames.h"
#include "host/core/tempo_range.h"

namespace {

// The mean strength at the strongest phase of a period (frames) and half a
// period later (the best within a tenth of the period either way: swing).
struct BeatShape {
    double on = 0.0;
    double halfway = 0.0;
};

BeatShape ShapeOf(const std::vector<double>& x, double period) {
    BeatShape shape;
    auto meanAt = [&](double phase) {
        double sum = 0.0;
        int count = 0;
        for (double t = phase; t + 1.0 < static_cast<double>(x.size()); t += period, ++count) sum += BetweenFrames(x, t);
        return count ? sum / count : 0.0;
    };
    double bestPhase = 0.0;
    shape.on = -1e30;
    for (double phase = 0.0; phase < period; phase += 1.0) {
        const double m = meanAt(phase);
        if (m > shape.on) {
            shape.on = m;
            bestPhase = phase;
        }
    }
    shape.halfway = -1e30;
    for (double d = -0.1 * period; d <= 0.1 * period; d += 1.0)
        shape.halfway = std::max(shape.halfway, meanAt(std::fmod(bestPhase + 0.5 * period + d + period, period)));
    return shape;
}

constexpr double kLeastSpread = 0.01;

// A stretch too short to hold two beats of this tempo says nothing of any.
constexpr double kLeastTempoHeard = 80.0;

// Smoothed over about 20 ms: onsets played a little early or late (swing, a
// human drummer) still line up.
std::vector<double> Smoothed(const float* strength, std::size_t count, double frameRate) {
    std::vector<double> x(count, 0.0);
    const int reach = std::max(1, static_cast<int>(std::lround(0.012 * frameRate)));
    for (std::size_t i = 0; i < count; ++i) {
        double sum = 0.0, weights = 0.0;
        for (int d = -reach; d <= reach; ++d) {
            const long j = static_cast<long>(i) + d;
            if (j < 0 || j >= static_cast<long>(count)) continue;
            const double w = 1.0 - std::fabs(static_cast<double>(d)) / (reach + 1);
            sum += w * strength[j];
            weights += w;
        }
        x[i] = sum / weights;
    }
    return x;
}

// The autocorrelation of a strength about its mean, 1 at lag 0; empty for a
// strength that hardly moves (a held tone, hum), which has no beat however
// regular its ripples: music's spread is 30 times kLeastSpread or more.
std::vector<double> Periodicity(std::vector<double> x, std::size_t lags, double leastSpread = kLeastSpread) {
    double mean = 0.0;
    for (double v : x) mean += v;
    mean /= static_cast<double>(x.size());
    for (double& v : x) v -= mean;
    std::vector<double> r(lags + 1, 0.0);
    for (std::size_t lag = 0; lag <= lags; ++lag) {
        double sum = 0.0;
        for (std::size_t i = lag; i < x.size(); ++i) sum += x[i] * x[i - lag];
        r[lag] = sum / static_cast<double>(x.size() - lag);
    }
    const double energy = r[0];
    if (!(energy > leastSpread)) return {};
    for (double& v : r) v /= energy;
    return r;
}

// The best of the autocorrelation within 2 % of a lag either way: swing and
// a drifting player move the peaks a little.
double PeakNear(const std::vector<double>& r, double lag) {
    double peak = 0.0;
    for (double l = lag * 0.98; l <= lag * 1.02 && l + 1.0 < static_cast<double>(r.size()); l += 0.25)
        peak = std::max(peak, BetweenFrames(r, l));
    return peak;
}

// Halfway beats this strong beside the beats are beats of their own; this
// weak, no beats at all.
constexpr double kEvenHalves = 0.85;
constexpr double kEmptyHalves = 0.35;
// A backbeat: the snare's periodicity at two beats this much above its
// periodicity at one, and this much above the same measure an octave away.
constexpr double kBackbeat = 0.3;
constexpr double kBackbeatLead = 0.15;
// The backbeat is judged only where the stretch holds the longest lag it reads
// (four beats) twice over: over less, a fill or the first bars decide it.
constexpr double kBackbeatSpan = 2.0;
// Any snare that moves at all has a periodicity worth reading.
constexpr double kLeastSnareSpread = 1e-4;

// Sure only of a tempo whose beat and bar the music repeats at least this
// well (half marks at these, full marks 0.15 above). Measured over the sure
// stretches of the evaluation set: at the bar, 2 in 1145 right ones have
// less, and 4 of the 6 that were sure of a tempo no octave of the truth; at
// the beat, none of the right ones (the least is 0.13), and music in three
// heard at two thirds of its tempo has none at all.
constexpr double kBeatRepeats = 0.1;
constexpr double kBarRepeats = 0.3;

// Sure of a tempo at a margin of twice these over its strongest rival: a
// tempo of its own, or its half or double. Against the half or double the
// margin must be wider, since the prior alone puts 0.2 between 174 and 87 or
// 0.25 between 168 and 84, where many grooves could be either; only evidence
// (halves heard or not, a backbeat) may make it a tempo.
constexpr double kRivalMargin = 0.205;
constexpr double kOctaveMargin = 0.3;

double PriorWeight(double bpm, const TempoPrior& prior) {
    const double octaves = std::log2(bpm / prior.bpm) / prior.octaves;
    return std::exp(-0.5 * octaves * octaves);
}

}  // namespace

TempoEvidence::TempoEvidence(const float* strength, const float* snare, std::size_t count, double frameRate)
    : count_(count), frameRate_(frameRate) {
    const double longest = 60.0 * frameRate / kTempoSearchRange.slowest;
    // At least two beats of a slow tempo must fit in the stretch; slower
    // tempos have no evidence in it until they do.
    if (count < static_cast<std::size_t>(2.0 * 60.0 * frameRate / kLeastTempoHeard) + 2) return;

    smoothed_ = Smoothed(strength, count, frameRate);
    for (double v : smoothed_) level_ += v;
    level_ /= static_cast<double>(count_);
    // Lags up to four of the slowest beats (a bar), while they leave a third
    // of the stretch to compare.
    const std::size_t lags = std::min(count * 2 / 3, static_cast<std::size_t>(4.0 * longest) + 2);
    periodicity_ = Periodicity(smoothed_, lags);
    if (periodicity_.empty()) return;
    const std::vector<double>& r = periodicity_;

    // Tempos on a grid of 0.5 %, each scored by the periodicity at its beat,
    // its half bar and its bar: music repeats in bars, so a tempo whose bar
    // is no period of the music (two thirds of the true one, say) scores low.
    for (double bpm = kTempoSearchRange.slowest; bpm <= kTempoSearchRange.fastest; bpm *= 1.005) {
        const double period = 60.0 * frameRate / bpm;
        double sum = 0.0, weights = 0.0;
        for (double multiple : {1.0, 2.0, 4.0}) {
            if (multiple * period + 1.0 >= static_cast<double>(r.size())) break;
            sum += PeakNear(r, multiple * period);
            weights += 1.0;
        }
        const double halved = (sum + PeakNear(r, 0.5 * period)) / (weights + 1.0);
        grid_.push_back({bpm, period, std::max(0.0, sum / weights), std::max(0.0, halved)});
    }

    if (snare) {
        // Log-compressed: the first hits after a silence are loud against
        // a level that has not caught up, and must not outweigh the rest.
        std::vector<float> soft(snare, snare + count);
        for (float& v : soft) v = std::log1p(v);
        snare_ = Periodicity(Smoothed(soft.data(), count, frameRate), lags, kLeastSnareSpread);
    }
}

TempoEstimate TempoEvidence::Weigh(const TempoPrior& prior) const {
    TempoEstimate best;
    if (grid_.empty()) return best;
    const std::vector<double>& r = periodicity_;
    const std::vector<Candidate>& grid = grid_;
    std::vector<double> score(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) score[i] = grid[i].evidence * PriorWeight(grid[i].bpm, prior);
    std::size_t top = 0;
    for (std::size_t i = 1; i < grid.size(); ++i)
        if (score[i] > score[top]) top = i;
    if (!(grid[top].evidence > 0.0)) return best;

    // A beat of three eighths against one of two, two thirds of its tempo:
    // even eighths grouped three, three and two repeat at both about as well,
    // beat for beat and bar for bar. The eighths halve only the beat of two;
    // halfway through the beat of three falls between them. Heard at half
    // its beat as well, the faster tempo takes the place of the slower where
    // it fits better, and the slower is no rival to it. (Music in compound
    // time, whose beat is three eighths, is heard in twos this way.)
    std::size_t dotted = grid.size();
    std::size_t even = grid.size();
    for (std::size_t i = 0; i < grid.size(); ++i)
        if (std::fabs(std::log(grid[i].bpm / (1.5 * grid[top].bpm))) <= std::log(1.02) &&
            (even == grid.size() || score[i] > score[even]))
            even = i;
    if (even < grid.size() &&
        grid[even].halved * PriorWeight(grid[even].bpm, prior) > grid[top].halved * PriorWeight(grid[top].bpm, prior)) {
        dotted = top;
        top = even;
    }

    // The period to a fraction of a frame, from the peak at the longest
    // multiple of it that fits: an error of a frame there is a quarter of
    // one in the beat.
    double period = grid[top].period;
    for (double multiple : {4.0, 2.0, 1.0}) {
        const double lag = multiple * period;
        const std::size_t from = static_cast<std::size_t>(lag * 0.98), to = static_cast<std::size_t>(lag * 1.02) + 1;
        if (from < 1 || to + 1 >= r.size()) continue;
        std::size_t peak = from;
        for (std::size_t l = from; l <= to; ++l)
            if (r[l] > r[peak]) peak = l;
        if (peak == from || peak == to) continue;
        const double a = r[peak - 1], b = r[peak], c = r[peak + 1];
        const double d = a - 2.0 * b + c;
        const double shift = d < 0.0 ? std::clamp(0.5 * (a - c) / d, -0.5, 0.5) : 0.0;
        period = (static_cast<double>(peak) + shift) / multiple;
        break;
    }

    // The strongest rival more than 8 % away: a beat that could as well be
    // its half or its double, or any other tempo, has rivals nearly as good.
    // Half and double are settled by evidence where there is some: beats
    // halfway between the slower tempo's beats as strong as those on them
    // make the faster one the beat; nothing halfway between the faster
    // tempo's beats makes the slower one.
    const double bpm = grid[top].bpm;
    // Measured above the strength's mean, so that a floor under everything
    // (noise, a pad) does not make the halves look alike.
    auto ratio = [&](double beatPeriod) {
        const BeatShape shape = ShapeOf(smoothed_, beatPeriod);
        return shape.on > level_ ? (shape.halfway - level_) / (shape.on - level_) : 1.0;
    };
    auto near = [](double a, double b) { return std::fabs(std::log(a / b)) <= std::log(1.08); };
    // Every other beat against the beats between them: the half tempo's
    // halfway points, where the stretch holds enough of its beats.
    const bool halvesHeard = 2.0 * period * 2.0 < static_cast<double>(count_);
    const double otherBeats = halvesHeard ? ratio(2.0 * period) : 1.0;
    bool halfSettled = halvesHeard && otherBeats >= kEvenHalves;
    // Nothing halfway between the beats speaks for them only where the beats
    // themselves all sound. With a hit on every other beat and nothing
    // between (one a bar in a sparse intro), every slower level is as empty
    // halfway, down past the slowest tempo weighed: none of them is settled.
    const bool everyOtherEmpty = otherBeats <= kEmptyHalves;
    bool doubleSettled = ratio(period) <= kEmptyHalves && !everyOtherEmpty;
    // A snare on every second beat and not between (the backbeat) marks the
    // beat a listener counts, where it marks one octave and not the others.
    // It only ever confirms the tempo chosen: a loop one bar long repeats
    // every two beats of its half tempo too, which would look the same. And
    // only where the beats between the snares sound as well (a kick on one
    // and three): a snare every other beat with nothing between is one hit a
    // bar, which says nothing of the beat.
    if (!snare_.empty() && static_cast<double>(count_) >= kBackbeatSpan * 4.0 * period) {
        auto backbeat = [&](double p) { return PeakNear(snare_, 2.0 * p) - PeakNear(snare_, p); };
        const double here = backbeat(period), slower = backbeat(2.0 * period), faster = backbeat(0.5 * period);
        auto marks = [](double one, double other, double third) {
            return one >= kBackbeat && one - std::max(other, third) >= kBackbeatLead;
        };
        // Where the backbeat marks the half or the double instead, that
        // octave stays a rival whatever the halves say: hats on the eighths
        // make the halfway points as strong as the beats at 84 as at 168.
        if (marks(here, slower, faster) && !everyOtherEmpty) {
            halfSettled = doubleSettled = true;
        } else if (marks(slower, here, faster)) {
            halfSettled = false;
        } else if (marks(faster, here, slower)) {
            doubleSettled = false;
        }
    }
    double rival = 0.0, octave = 0.0;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const Candidate& c = grid[i];
        if (near(c.bpm, bpm) || (dotted < grid.size() && near(c.bpm, grid[dotted].bpm))) continue;
        const bool half = near(c.bpm, 0.5 * bpm), twice = near(c.bpm, 2.0 * bpm);
        if ((half && halfSettled) || (twice && doubleSettled)) continue;
        if ((half || twice) && score[i] > octave) best.otherLevel = half ? 0.5 : 2.0;
        double& strongest = half || twice ? octave : rival;
        strongest = std::max(strongest, score[i]);
    }

    best.period = period;
    best.bpm = 60.0 * frameRate_ / period;
    best.periodicity = static_cast<float>(std::min(1.0, grid[top].evidence));
    const double otherMargin = 1.0 - rival / score[top], octaveMargin = 1.0 - octave / score[top];
    best.margin = static_cast<float>(std::min(otherMargin, octaveMargin));
    // Sure only of a tempo that stands out from its rivals in music that
    // repeats at all. The bounds are measured (docs/music.md): on the loops
    // and generated tracks no stretch of music scored 0.5 with a wrong tempo,
    // on the songs 2 % did, and noise, hum and silence stay below.
    const float periodic = std::clamp((best.periodicity - 0.25f) / 0.3f, 0.0f, 1.0f);
    const float beatsOthers = static_cast<float>(std::clamp(otherMargin / (2.0 * kRivalMargin), 0.0, 1.0));
    const float beatsOctaves = static_cast<float>(std::clamp(octaveMargin / (2.0 * kOctaveMargin), 0.0, 1.0));
    // Music repeats at its beat and in its bars. A tempo two thirds or four
    // thirds of the true one can fit the beats of a stretch as well (a kick
    // on every dotted quarter, a tresillo), but its bar cuts across the
    // music's; until a whole bar of it has been heard over, nothing has
    // tested it at all. In three, two thirds of the tempo has its half bar
    // and bar on whole bars, but its beat falls between the true beats.
    auto repeats = [&r](double lag, double least) {
        const double heard = lag + 1.0 < static_cast<double>(r.size()) ? PeakNear(r, lag) : 0.0;
        return static_cast<float>(std::clamp((heard - least) / 0.3 + 0.5, 0.0, 1.0));
    };
    const float onBeat = repeats(period, kBeatRepeats), onBar = repeats(4.0 * period, kBarRepeats);
    // The pulse, heard before a whole bar fits, is tested on the half bar:
    // the bar of its faster level.
    const bool barFits = 4.0 * period + 1.0 < static_cast<double>(r.size());
    const float onPulseBar = barFits ? onBar : repeats(2.0 * period, kBarRepeats);
    // And the pulse's beat repeats at one of its levels: a swung beat counted
    // at its double has long and short gaps by turns, and repeats only at
    // every other beat.
    const bool slowerFits = 2.0 * period + 1.0 < static_cast<double>(r.size());
    const float onPulseBeat = slowerFits ? std::max(onBeat, repeats(2.0 * period, kBeatRepeats)) : onBeat;
    best.pulseConfidence = std::min({periodic, beatsOthers, onPulseBeat, onPulseBar});
    best.confidence = std::min({periodic, beatsOthers, onBeat, onBar, beatsOctaves});
    return best;
}

TempoEstimate EstimateTempo(const float* strength, const float* snare, std::size_t count,
                            double frameRate, const TempoPrior& prior) {
    return TempoEvidence(strength, snare, count, frameRate).Weigh(prior);
}
