/*
 * Gathers a stream of samples into fixed-size hops and runs aubio's tempo and onset detectors on
 * each full hop. Start must succeed first: it installs a set of analysers only once every part
 * exists, so a null analysers_ means not running, and Feed then does nothing and Time gives 0.
 * Samples short of a hop wait in the block for a later Feed.
 */
#include "host/audio/audio_events.h"

#include <aubio/aubio.h>

#include <algorithm>

namespace {

// About 11 ms between analyses at any rate (aubio's own 512 samples at 44.1
// kHz): fine enough for beat times, and a power of two for the FFT.
unsigned HopFor(int sampleRate) {
    // At 44100 Hz the limit is 689, so hop doubles from 64 to 512 and stops; at 4000 Hz the limit
    // is 62 and it stays at 64.
    unsigned hop = 64;
    while (hop * 2 <= static_cast<unsigned>(sampleRate) / 64) hop *= 2;
    return hop;
}

}  // namespace

struct AudioEvents::Analysers {
    aubio_tempo_t* tempo = nullptr;
    aubio_onset_t* onset = nullptr;
    fvec_t* block = nullptr;
    fvec_t* tempoOut = nullptr;
    fvec_t* onsetOut = nullptr;
    unsigned hop = 0;
    unsigned filled = 0;
    std::size_t samplesFed = 0;
    int rate = 0;

    // The null checks let a half-built set be released when Start gives up.
    ~Analysers() {
        if (tempo) del_aubio_tempo(tempo);
        if (onset) del_aubio_onset(onset);
        if (block) del_fvec(block);
        if (tempoOut) del_fvec(tempoOut);
        if (onsetOut) del_fvec(onsetOut);
    }
};

AudioEvents::AudioEvents() = default;
AudioEvents::~AudioEvents() = default;

bool AudioEvents::Start(int sampleRate, std::string* error) {
    // Dropped before the rate check, so a failed restart also ends the earlier stream.
    analysers_.reset();
    if (sampleRate < 4000 || sampleRate > 384000) {
        if (error) *error = "cannot analyse audio at " + std::to_string(sampleRate) + " Hz";
        return false;
    }
    auto a = std::make_unique<Analysers>();
    a->hop = HopFor(sampleRate);
    a->rate = sampleRate;
    const unsigned rate = static_cast<unsigned>(sampleRate);
    a->tempo = new_aubio_tempo("default", a->hop * 2, a->hop, rate);
    // The energy rise marks drum hits and clicks even under broadband noise,
    // where aubio's default (high-frequency content) hears mostly the noise.
    a->onset = new_aubio_onset("energy", a->hop * 4, a->hop, rate);
    a->block = new_fvec(a->hop);
    a->tempoOut = new_fvec(2);
    a->onsetOut = new_fvec(1);
    if (!a->tempo || !a->onset || !a->block || !a->tempoOut || !a->onsetOut) {
        if (error) *error = "aubio could not set up its beat tracker";
        return false;
    }
    analysers_ = std::move(a);
    return true;
}

void AudioEvents::Feed(const float* samples, std::size_t count, std::vector<double>& beats,
                       std::vector<Onset>& onsets) {
    Analysers* a = analysers_.get();
    if (!a) return;
    for (std::size_t i = 0; i < count;) {
        // With a hop of 512 and 500 waiting, 600 new samples are taken as 12, 512 and 76, and the
        // last 76 wait.
        const std::size_t take = std::min<std::size_t>(count - i, a->hop - a->filled);
        std::copy(samples + i, samples + i + take, a->block->data + a->filled);
        a->filled += static_cast<unsigned>(take);
        // Waiting samples count too, so Time can run ahead of the analysis by less than a hop.
        a->samplesFed += take;
        i += take;
        if (a->filled < a->hop) break;
        a->filled = 0;
        aubio_tempo_do(a->tempo, a->block, a->tempoOut);
        if (a->tempoOut->data[0] != 0.0f) beats.push_back(aubio_tempo_get_last_s(a->tempo));
        aubio_onset_do(a->onset, a->block, a->onsetOut);
        if (a->onsetOut->data[0] != 0.0f)
            onsets.push_back({aubio_onset_get_last_s(a->onset), aubio_onset_get_descriptor(a->onset)});
    }
}

double AudioEvents::Time() const {
    return analysers_ ? static_cast<double>(analysers_->samplesFed) / analysers_->rate : 0.0;
}
