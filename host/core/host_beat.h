#pragma once
// The two values of a host's beat call (code 38): its tempo and where in the
// bar it is.

struct HostBeat {
    float bpm;
    float barPhase;  // [0, 1)
};
