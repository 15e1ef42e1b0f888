#pragma once
// What a control can follow: the music's levels, and shapes locked to the
// beat sent (each beat or each bar: a ramp up, a pulse on the beat, a sine
// whose crest is on the beat). Adding a source is a row in the table of
// modulation_sources.cpp.
#include <cstddef>
#include <string>
#include <vector>

#include "host/core/host_beat.h"
#include "host/core/music_levels.h"

struct ModulationSource {
    const char* name;  // as a user types it: --modulate "Glow=bass:0.5"
    const char* what;  // one line for a panel or --help
    bool fromMusic;    // a level of the music (else a shape of the beat)
    Level level;       // fromMusic: which
    double cycleBeats; // a beat shape: beats per cycle (1: each beat, 4: each bar)
    float (*shape)(double phase);  // a beat shape over its cycle, phase 0 to 1 from the beat
};

// Every source, in the order a panel lists them.
const std::vector<ModulationSource>& ModulationSources();
// The source of that name; null for none.
const ModulationSource* FindModulationSource(const std::string& name);
// The source names, comma-separated, for a message.
std::string ModulationSourceNames();
// A beat shape's value when the bar is at barPhase.
float BeatShapeAt(const ModulationSource& source, float barPhase);
