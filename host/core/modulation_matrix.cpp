/*
 * Keeps one envelope per mapping, matched by position, and turns them into control values. Hear
 * moves the envelopes of music sources once per measurement, while Apply moves those of beat
 * shapes as frames pass, both through Follow. Apply then sums the offsets per parameter and writes
 * the results into the caller's list. Set comes first, as it sizes the envelopes and stores the
 * parameters whose ranges scale the offsets.
 */
#include "host/core/modulation_matrix.h"

#include <cmath>

#include "host/core/param_controls.h"

void ModulationMatrix::Set(std::vector<Modulation> mappings, const std::vector<HostParam>& params) {
    // A mapping edited in place (its amount dragged) goes on from where it was.
    std::vector<float> envelope(mappings.size(), 0.0f);
    // An envelope carries over only where the same position holds the same parameter and source.
    // The comparison needs the old mappings, so it runs before mappings_ is replaced.
    for (std::size_t i = 0; i < mappings.size() && i < mappings_.size(); ++i)
        if (mappings[i].index == mappings_[i].index && mappings[i].source == mappings_[i].source)
            envelope[i] = envelope_[i];
    mappings_ = std::move(mappings);
    params_ = params;
    envelope_ = std::move(envelope);
}

float ModulationMatrix::Follow(float envelope, float target, float attackMs, float releaseMs,
                               double seconds) {
    const float ms = target > envelope ? attackMs : releaseMs;
    // A time of 0 jumps straight to the target and keeps the division below from dividing by 0.
    if (!(ms > 0.0f)) return target;
    // The share of the gap closed depends on elapsed time, not on the number of calls: with 10 ms,
    // a 10 ms step from 0 towards 1 reaches about 0.63.
    const float k = static_cast<float>(1.0 - std::exp(-seconds * 1000.0 / ms));
    return envelope + (target - envelope) * k;
}

void ModulationMatrix::Hear(const LevelValues& levels, double seconds) {
    for (std::size_t i = 0; i < mappings_.size(); ++i) {
        const Modulation& m = mappings_[i];
        if (!m.source->fromMusic) continue;
        envelope_[i] = Follow(envelope_[i], levels[static_cast<std::size_t>(m.source->level)], m.attackMs,
                              m.releaseMs, seconds);
    }
}

void ModulationMatrix::Silence() {
    for (std::size_t i = 0; i < mappings_.size(); ++i)
        if (mappings_[i].source->fromMusic) envelope_[i] = 0.0f;
}

void ModulationMatrix::Apply(double t, float barPhase, std::vector<ParamSetting>& controls) {
    if (mappings_.empty()) return;
    // The beat's shapes are followed frame by frame (the frames are when the
    // beat is known); a first frame, or time going back, starts them at rest.
    const double seconds = lastFrame_ >= 0.0 && t >= lastFrame_ ? t - lastFrame_ : 0.0;
    lastFrame_ = t;
    std::vector<float> offset(params_.size(), 0.0f);
    std::vector<bool> moved(params_.size(), false);
    for (std::size_t i = 0; i < mappings_.size(); ++i) {
        const Modulation& m = mappings_[i];
        if (m.index >= params_.size()) continue;
        if (!m.source->fromMusic)
            envelope_[i] = seconds > 0.0 ? Follow(envelope_[i], BeatShapeAt(*m.source, barPhase), m.attackMs,
                                                  m.releaseMs, seconds)
                                         : BeatShapeAt(*m.source, barPhase);
        const HostParam& p = params_[m.index];
        // A range of 0 to 2, an amount of 0.5 and an envelope at 0.5 add 0.5. Clamping waits until
        // all offsets are summed, so opposite ones can cancel.
        offset[m.index] += m.amount * (p.max - p.min) * envelope_[i];
        moved[m.index] = true;
    }
    for (std::size_t index = 0; index < params_.size(); ++index) {
        if (!moved[index]) continue;
        float base = params_[index].defaultValue;
        ParamSetting* last = nullptr;
        // The last entry for a parameter gives the base and receives the result, so the caller
        // must pass the unmodulated values on each call, or the offsets pile up.
        for (ParamSetting& s : controls)
            if (s.index == index) last = &s;
        if (last) base = last->value;
        const float value = Conform(params_[index], base + offset[index]);
        if (last) last->value = value;
        else controls.push_back({static_cast<FFUInt32>(index), value});
    }
}

std::vector<float> ModulationMatrix::Envelopes() const { return envelope_; }
