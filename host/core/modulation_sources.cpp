/*
 * Holds the fixed table of sources a mapping can follow, finds a row by name and computes the beat
 * shapes. A music row names a level and has no shape function, while a beat row carries a function
 * and a cycle length. BeatShapeAt is therefore for beat rows alone.
 */
#include "host/core/modulation_sources.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

float Ramp(double phase) { return static_cast<float>(phase); }
// Gone a quarter of the way to the next: a kick, not a gate.
float Pulse(double phase) { return static_cast<float>(std::fmax(0.0, 1.0 - 4.0 * phase)); }
float Sine(double phase) { return static_cast<float>(0.5 + 0.5 * std::cos(kTwoPi * phase)); }

}  // namespace

const std::vector<ModulationSource>& ModulationSources() {
    // Built on the first call and const from then on, so the pointers FindModulationSource hands
    // out stay valid for mappings to keep.
    static const std::vector<ModulationSource> sources = {
        {"loudness", "how loud the music is", true, Level::kLoudness, 0.0, nullptr},
        {"bass", "the kick and the bass, below 150 Hz", true, Level::kBass, 0.0, nullptr},
        {"mid", "voices, snare and keys, 150 Hz to 2 kHz", true, Level::kMid, 0.0, nullptr},
        {"treble", "hats, cymbals and air, above 2 kHz", true, Level::kTreble, 0.0, nullptr},
        {"hits", "a jump on each hit, falling away", true, Level::kHits, 0.0, nullptr},
        {"beat-ramp", "rises from each beat to the next", false, Level::kCount, 1.0, Ramp},
        {"beat-pulse", "a kick on each beat", false, Level::kCount, 1.0, Pulse},
        {"beat-sine", "a wave, at its crest on each beat", false, Level::kCount, 1.0, Sine},
        {"bar-ramp", "rises over each bar", false, Level::kCount, kBeatsPerBar, Ramp},
        {"bar-pulse", "a kick on each downbeat", false, Level::kCount, kBeatsPerBar, Pulse},
        {"bar-sine", "a wave, at its crest on each downbeat", false, Level::kCount, kBeatsPerBar, Sine},
    };
    return sources;
}

const ModulationSource* FindModulationSource(const std::string& name) {
    // The match is exact, case included, unlike a control's name in FindParam.
    for (const ModulationSource& s : ModulationSources())
        if (name == s.name) return &s;
    return nullptr;
}

std::string ModulationSourceNames() {
    std::string names;
    for (const ModulationSource& s : ModulationSources()) names += (names.empty() ? "" : ", ") + std::string(s.name);
    return names;
}

float BeatShapeAt(const ModulationSource& source, float barPhase) {
    // With four beats to the bar, barPhase 0.375 is 1.5 cycles of a beat shape but 0.375 of a bar
    // shape; taking off the floor leaves phases 0.5 and 0.375.
    const double cycles = barPhase * kBeatsPerBar / source.cycleBeats;
    return source.shape(cycles - std::floor(cycles));
}
