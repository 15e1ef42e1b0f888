#pragma once
// The passes of a frame, in the order they draw, and what every reader of the
// list needs of each: the frame runs them from here, the program set builds
// their programs from here, and the profiler, the profiling and debug exports,
// fxhost and the performance scripts learn their names from here. Adding a
// pass is its file pair under passes/, its GLSL, and one row of this table.
#include <memory>

class EffectPass;
class StageVariants;

enum class Pass : int { kSim, kStrand, kFlow, kComb, kLight, kComposite };
inline constexpr int kPassCount = 6;

struct PassRow {
    Pass pass;
    const char* name;    // as the tools show it
    const char* target;  // the debug export's name for its texture; null: the host's framebuffer
    StageVariants (*makePrograms)();       // its program and leaner builds, unbuilt
    std::unique_ptr<EffectPass> (*make)();  // a pass of a new instance
};

// Indexed by Pass: row i is pass i.
extern const PassRow kPassTable[kPassCount];

inline int PassIndex(Pass pass) { return static_cast<int>(pass); }
inline const PassRow& RowOf(Pass pass) { return kPassTable[PassIndex(pass)]; }
