#include "host/audio/onset_strength.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>

namespace {

// About 6 ms between frames at any rate (256 samples at 44.1 or 48 kHz): beat
// times to a few milliseconds, and a power of two for the FFT.
unsigned HopFor(int sampleRate) {
    unsigned hop = 32;
    while (hop * 2 <= static_cast<unsigned>(sampleRate) / 128) hop *= 2;
    return hop;
}

// Band edges in Hz, one band after another as OnsetBand names them.
constexpr double kBandEdges[] = {30.0, 150.0, 400.0, 1000.0, 2500.0, 6000.0, 16000.0};
constexpr std::size_t kBands = kOnsetBands;
static_assert(sizeof(kBandEdges) / sizeof(kBandEdges[0]) == kBands + 1, "an edge either side of each band");
// Log compression: log(1 + kCompression * magnitude) hears a rise in a quiet
// passage as well as in a loud one.
constexpr float kCompression = 1000.0f;
// Each band's level is followed over a few seconds.
constexpr double kLevelSeconds = 3.0;
// A band's rise is counted against its level, between these bounds.
constexpr float kQuietest = 0.02f;
constexpr float kLoudest = 30.0f;

}  // namespace

struct OnsetStrength::Spectrum {
    aubio_pvoc_t* pvoc = nullptr;
    fvec_t* block = nullptr;
    cvec_t* grain = nullptr;
    unsigned hop = 0;
    unsigned window = 0;
    unsigned filled = 0;
    std::size_t samplesFed = 0;
    int rate = 0;
    std::vector<float> previous;       // compressed magnitudes of the last frame
    std::vector<float> current;        // and of this one
    std::vector<unsigned> bandFirst;   // first bin of each band, and one past the last
    float level[kBands] = {};          // each band's recent mean rise
    float levelKeep = 0.0f;
    std::size_t frames = 0;

    ~Spectrum() {
        if (pvoc) del_aubio_pvoc(pvoc);
        if (block) del_fvec(block);
        if (grain) del_cvec(grain);
    }
};

OnsetStrength::OnsetStrength() = default;
OnsetStrength::~OnsetStrength() = default;

bool OnsetStrength::Start(int sampleRate, std::string* error) {
    spectrum_.reset();
    if (sampleRate < 8000 || sampleRate > 384000) {
        if (error) *error = "cannot analyse audio at " + std::to_string(sampleRate) + " Hz";
        return false;
    }
    auto s = std::make_unique<Spectrum>();
    s->hop = HopFor(sampleRate);
    s->window = s->hop * 4;
    s->rate = sampleRate;
    s->pvoc = new_aubio_pvoc(s->window, s->hop);
    s->block = new_fvec(s->hop);
    s->grain = new_cvec(s->window);
    if (!s->pvoc || !s->block || !s->grain) {
        if (error) *error = "aubio could not set up its spectrum analysis";
        return false;
    }
    const unsigned bins = s->window / 2 + 1;
    const double binHz = static_cast<double>(sampleRate) / s->window;
    for (double edge : kBandEdges)
        s->bandFirst.push_back(std::clamp(static_cast<unsigned>(std::lround(edge / binHz)), 1u, bins));
    s->previous.assign(bins, 0.0f);
    s->current.assign(bins, 0.0f);
    const double frameRate = static_cast<double>(sampleRate) / s->hop;
    s->levelKeep = static_cast<float>(std::exp(-1.0 / (kLevelSeconds * frameRate)));
    spectrum_ = std::move(s);
    return true;
}

void OnsetStrength::Feed(const float* samples, std::size_t count, std::vector<float>& strength,
                         std::vector<float>* bands) {
    Spectrum* s = spectrum_.get();
    if (!s) return;
    const float scale = 2.0f / static_cast<float>(s->window);
    for (std::size_t i = 0; i < count;) {
        const std::size_t take = std::min<std::size_t>(count - i, s->hop - s->filled);
        std::copy(samples + i, samples + i + take, s->block->data + s->filled);
        s->filled += static_cast<unsigned>(take);
        s->samplesFed += take;
        i += take;
        if (s->filled < s->hop) break;
        s->filled = 0;
        aubio_pvoc_do(s->pvoc, s->block, s->grain);
        for (unsigned k = 0; k < s->current.size(); ++k)
            s->current[k] = std::log1p(kCompression * scale * s->grain->norm[k]);
        // The first frames see the window fill up from nothing: no onset.
        const bool settled = s->frames >= 4;
        float total = 0.0f;
        for (std::size_t b = 0; b < kBands; ++b) {
            float rise = 0.0f;
            for (unsigned k = s->bandFirst[b]; k < s->bandFirst[b + 1]; ++k) {
                const float now = s->current[k];
                // Against the loudest neighbour bin of the last frame: a note
                // that only bends its pitch is not a new sound.
                const float before = std::max({s->previous[k - 1], s->previous[k],
                                               k + 1 < s->previous.size() ? s->previous[k + 1] : 0.0f});
                rise += std::max(0.0f, now - before);
            }
            const unsigned bins = s->bandFirst[b + 1] - s->bandFirst[b];
            float share = 0.0f;
            if (bins > 0) {
                rise /= static_cast<float>(bins);
                // Until a few seconds have been heard, the level is the
                // mean of what has been: a level grown from nothing would
                // blow up every early rise alike.
                const float learn = std::max(1.0f - s->levelKeep, 1.0f / static_cast<float>(s->frames + 1));
                s->level[b] += learn * (rise - s->level[b]);
                // A floor keeps a band that is all but silent from being
                // blown up, and a ceiling keeps the first hit after a silence
                // from outweighing everything after it.
                share = std::min(kLoudest, rise / (s->level[b] + kQuietest));
            }
            total += share;
            if (bands) bands->push_back(settled ? share : 0.0f);
        }
        std::swap(s->previous, s->current);
        strength.push_back(settled ? total / static_cast<float>(kBands) : 0.0f);
        ++s->frames;
    }
}

double OnsetStrength::FrameRate() const {
    return spectrum_ ? static_cast<double>(spectrum_->rate) / spectrum_->hop : 1.0;
}

double OnsetStrength::FrameTime(std::size_t frame) const {
    if (!spectrum_) return 0.0;
    const Spectrum& s = *spectrum_;
    const double end = static_cast<double>((frame + 1) * s.hop);
    return (end - 0.5 * s.window) / s.rate;
}

double OnsetStrength::Time() const {
    return spectrum_ ? static_cast<double>(spectrum_->samplesFed) / spectrum_->rate : 0.0;
}
