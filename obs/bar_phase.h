#pragma once
// Where in a four-beat bar the host's clock is, for the beat call (code 38).

// 0 at the start of a bar, rising to just below 1 at its end; 0 when bpm <= 0.
float BarPhase(double seconds, double bpm);
