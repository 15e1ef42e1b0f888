#include "host/core/music_levels.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Where the bands part: the kick and bass below 150 Hz, the voice and the
// snare's body up to 2 kHz, hats and air above.
constexpr double kBassTop = 150.0;
constexpr double kTrebleBottom = 2000.0;
// A level follows its band up within a few milliseconds (a kick's attack) and
// down over a twentieth of a second, so one wave of a bass note is not a beat.
constexpr double kRiseSeconds = 0.004;
constexpr double kFallSeconds = 0.05;
// A level spans this many decibels below the running peak; the peak falls
// this fast, so a track that turns quieter is followed within seconds.
constexpr float kSpanDb = 30.0f;
constexpr float kPeakFallDbPerSecond = 2.0f;
// Quieter than this is silence, whatever the peak.
constexpr float kSilenceDb = -70.0f;
// A hit is a rise across the bands this many times the usual rise, at least
// this far from the last; its envelope then falls away by e in this time.
constexpr float kHitOverUsual = 3.0f;
constexpr float kHitLeastRiseDb = 6.0f;
constexpr double kHitGap = 0.06;
constexpr double kHitFall = 0.15;
// How long the usual rise is averaged over.
constexpr double kUsualSeconds = 1.0;

float Db(float meanSquare) { return 10.0f * std::log10(std::max(meanSquare, 1e-12f)); }

}  // namespace

float MusicLevels::Biquad::Run(float x) {
    const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

MusicLevels::Biquad MusicLevels::LowPass(double hz, double rate) {
    const double w = 2.0 * kPi * hz / rate, alpha = std::sin(w) / (2.0 * std::sqrt(0.5));
    const double c = std::cos(w), a0 = 1.0 + alpha;
    Biquad q;
    q.b0 = static_cast<float>((1.0 - c) / 2.0 / a0);
    q.b1 = static_cast<float>((1.0 - c) / a0);
    q.b2 = q.b0;
    q.a1 = static_cast<float>(-2.0 * c / a0);
    q.a2 = static_cast<float>((1.0 - alpha) / a0);
    return q;
}

MusicLevels::Biquad MusicLevels::HighPass(double hz, double rate) {
    const double w = 2.0 * kPi * hz / rate, alpha = std::sin(w) / (2.0 * std::sqrt(0.5));
    const double c = std::cos(w), a0 = 1.0 + alpha;
    Biquad q;
    q.b0 = static_cast<float>((1.0 + c) / 2.0 / a0);
    q.b1 = static_cast<float>(-(1.0 + c) / a0);
    q.b2 = q.b0;
    q.a1 = static_cast<float>(-2.0 * c / a0);
    q.a2 = static_cast<float>((1.0 - alpha) / a0);
    return q;
}

void MusicLevels::Start(int sampleRate) {
    *this = MusicLevels();
    rate_ = sampleRate;
    hop_ = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(kHopSeconds * sampleRate)));
    for (int i = 0; i < 2; ++i) {
        // Two sections each: 24 dB an octave, so the kick's band keeps the snare out.
        bassLow_[i] = LowPass(kBassTop, sampleRate);
        midHigh_[i] = HighPass(kBassTop, sampleRate);
        midLow_[i] = LowPass(kTrebleBottom, sampleRate);
        trebleHigh_[i] = HighPass(kTrebleBottom, sampleRate);
    }
    peakDb_.fill(kSilenceDb + kSpanDb);
    lastDb_.fill(kSilenceDb);
}

void MusicLevels::Feed(const float* samples, std::size_t count, std::vector<LevelValues>& hops) {
    if (rate_ <= 0) return;
    for (std::size_t i = 0; i < count; ++i) {
        const float x = samples[i];
        const float bass = bassLow_[1].Run(bassLow_[0].Run(x));
        const float mid = midLow_[1].Run(midLow_[0].Run(midHigh_[1].Run(midHigh_[0].Run(x))));
        const float treble = trebleHigh_[1].Run(trebleHigh_[0].Run(x));
        sum_[0] += static_cast<double>(x) * x;
        sum_[1] += static_cast<double>(bass) * bass;
        sum_[2] += static_cast<double>(mid) * mid;
        sum_[3] += static_cast<double>(treble) * treble;
        if (++inHop_ == hop_) {
            Measure();
            hops.push_back(latest_);
        }
    }
}

void MusicLevels::Measure() {
    const double seconds = static_cast<double>(hop_) / rate_;
    const float rise = static_cast<float>(1.0 - std::exp(-seconds / kRiseSeconds));
    const float fall = static_cast<float>(1.0 - std::exp(-seconds / kFallSeconds));
    float flux = 0.0f;
    for (std::size_t b = 0; b < kBands; ++b) {
        const float meanSquare = static_cast<float>(sum_[b] / static_cast<double>(hop_));
        sum_[b] = 0.0;
        float& e = envelope_[b];
        e += (meanSquare - e) * (meanSquare > e ? rise : fall);
        const float db = Db(e);
        peakDb_[b] = std::max({db, peakDb_[b] - kPeakFallDbPerSecond * static_cast<float>(seconds),
                               kSilenceDb + kSpanDb});
        const float level = db <= kSilenceDb ? 0.0f : 1.0f + (db - peakDb_[b]) / kSpanDb;
        if (b > 0) flux += std::max(0.0f, db - lastDb_[b]);
        lastDb_[b] = db;
        latest_[b] = std::clamp(level, 0.0f, 1.0f);
    }
    inHop_ = 0;
    // A hit: the bands rise together far more than they usually do.
    sinceHit_ += seconds;
    if (flux > std::max(kHitLeastRiseDb, kHitOverUsual * fluxMean_) && sinceHit_ >= kHitGap)
        sinceHit_ = 0.0;
    fluxMean_ += (flux - fluxMean_) * static_cast<float>(seconds / kUsualSeconds);
    latest_[static_cast<std::size_t>(Level::kHits)] = static_cast<float>(std::exp(-sinceHit_ / kHitFall));
}
