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
// The last pass stays last in the enum: the count follows it.
inline constexpr int kPassCount = static_cast<int>(Pass::kComposite) + 1;

// One way a debug view shows a pass's texture: the label a viewer lists and
// the false-colour rule, by name, that suits what the texels hold
// ("premultiplied", "positions", "direction", "gradient", "heat-z", "heat-w").
struct TargetView {
    const char* label;   // null: no view
    const char* colour;
};

struct PassRow {
    Pass pass;
    const char* name;    // as the tools show it
    const char* target;  // the debug export's name for its texture; null: the host's framebuffer
    TargetView views[3];  // how its texture is shown, in the viewer's order
    StageVariants (*makePrograms)();       // its program and leaner builds, unbuilt
    std::unique_ptr<EffectPass> (*make)();  // a pass of a new instance
};

// Indexed by Pass: row i is pass i (held at compile time in pass_table.cpp).
extern const PassRow kPassTable[kPassCount];

constexpr int PassIndex(Pass pass) { return static_cast<int>(pass); }
inline const PassRow& RowOf(Pass pass) { return kPassTable[PassIndex(pass)]; }
