// Profiling builds only: the extra exports through which fxhost bench reads
// the GPU time of each pass and fxhost view shows what each pass drew. They
// hand out the passes' names and views, so a host keeps no list of its own.
#include "effect/pass_profiler.h"
#include "effect/pass_table.h"
#include "effect/silkrun.h"

// The number of passes, with capacity 0 (nothing is read then); otherwise
// fills up to capacity pass times in milliseconds (-1 for a pass that did not
// draw) and their names, in render order, and returns the number filled.
extern "C" __attribute__((visibility("default"))) int SilkrunProfilePassTimes(
    double* ms, const char** names, int capacity) {
    if (capacity <= 0 || !ms || !names) return kPassCount;
    PassProfiler* profiler = PassProfiler::Last();
    if (!profiler) return 0;
    double all[kPassCount];
    profiler->Read(all);
    int n = 0;
    for (; n < kPassCount && n < capacity; ++n) {
        ms[n] = all[n];
        names[n] = kPassTable[n].name;
    }
    return n;
}

// One intermediate target of an instance (the handle code 18 returned), by
// number, in render order. Writes the GL texture name and size as the last
// frame left them (0 when the target is not made yet) and returns the target's
// name, or null past the last target or for a handle that is not a Silkrun
// instance. The texture stays the effect's: a host on the same context may
// sample it until the next frame, never change it.
extern "C" __attribute__((visibility("default"))) const char* SilkrunDebugTarget(
    void* instance, int which, unsigned* texture, int* width, int* height) {
    const auto* effect = dynamic_cast<const Silkrun*>(static_cast<CFFGLPlugin*>(instance));
    if (!effect || !texture || !width || !height || which < 0) return nullptr;
    for (const PassRow& row : kPassTable) {
        if (!row.target || which-- > 0) continue;
        const fx::Texture& color = effect->target(row.pass).color;
        *texture = color.id;
        *width = color.width;
        *height = color.height;
        return row.target;
    }
    return nullptr;
}

// One debug view of the targets, by number, in render order: the label a
// viewer lists, the target's name as SilkrunDebugTarget gives it, and the
// false-colour rule that suits the texels (see TargetView). Returns 0 past the
// last view, 1 otherwise; the texts live as long as the library.
extern "C" __attribute__((visibility("default"))) int SilkrunDebugView(int which,
                                                                       const char** label,
                                                                       const char** target,
                                                                       const char** colour) {
    if (!label || !target || !colour || which < 0) return 0;
    for (const PassRow& row : kPassTable)
        for (const TargetView& view : row.views) {
            if (!view.label || which-- > 0) continue;
            *label = view.label;
            *target = row.target;
            *colour = view.colour;
            return 1;
        }
    return 0;
}
