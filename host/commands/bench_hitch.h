#pragma once
// `fxhost bench --hitch`: how long the host's thread stalls, measured on the
// wall clock as a live host runs: an instance's creation, its longest frame
// call in its first seconds, the frames that showed the input while it warmed
// up, when the effect showed in full, a second instance, and the first frames
// after each control change that selects other programs, in milliseconds and
// in steady frames. A stall there freezes every layer of a live show.
#include "host/commands/bench_command.h"

// The table, with the driver's shader cache off and on: each column measured
// in a fresh fxhost process, since a driver reads its cache settings once.
int RunHitchTable(const BenchOptions& options);

// One column, measured in this process: the figures as JSON on standard output.
int RunHitchProbe(const BenchOptions& options);
