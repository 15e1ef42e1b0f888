#pragma once
// The two values of a host's beat call (code 38), its tempo and where in the
// bar it is, and the rules every front end makes them by.

struct HostBeat {
    float bpm;
    float barPhase;  // [0, 1)
};

// The tempo an effect runs at until a host sends one, and a host's own tempo
// until the user gives one.
constexpr float kDefaultTempo = 120.0f;
constexpr double kBeatsPerBar = 4.0;

// The position inside the current bar after `bars` whole and partial bars:
// [0, 1). A double just below a whole bar may round to 1.0f; that is the next
// bar's start, 0.
float BarPhaseOfBars(double bars);

// How many bars go by in `seconds` at bpm.
double BarsIn(double seconds, double bpm);

// Where the bar is `seconds` after a downbeat at bpm; 0 when bpm <= 0 or
// either value is not finite.
float BarPhase(double seconds, double bpm);

// The beat sent while music is heard but no tempo has been found in it yet:
// the fixed tempo with a bar that waits at its start. It is moved once, from
// 0 on the first frame to just above it, so the effect follows the host's bar
// instead of running its own clock and kicking on beats nobody played; the
// first confident beat then starts bar one without a beat being counted on
// the way.
HostBeat WaitingBeat(float bpm, bool firstFrame);
