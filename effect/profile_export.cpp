// Profiling builds only: the extra exports through which fxhost bench reads
// the GPU time of each pass and fxhost view shows what each pass drew.
#include "effect/pass_profiler.h"
#include "effect/silkrun.h"

// Fills up to count pass times (sim, strand, flow, comb, light, composite) in
// milliseconds, -1 for a pass that did not run; returns the number filled.
extern "C" __attribute__((visibility("default"))) int SilkrunProfilePassTimes(double* ms, int count) {
    PassProfiler* profiler = PassProfiler::Last();
    if (!profiler || !ms) return 0;
    double all[static_cast<int>(Pass::kCount)];
    profiler->Read(all);
    int n = 0;
    for (; n < count && n < static_cast<int>(Pass::kCount); ++n) ms[n] = all[n];
    return n;
}

// One intermediate target of an instance (the handle code 18 returned), by
// number: 0 sim, 1 strands, 2 comb strips, 3 flow, 4 light. Writes the GL
// texture name and size as the last frame left them (0 when the target is not
// made yet) and returns the target's name, or null past the last target or for
// a handle that is not a Silkrun instance. The texture stays the effect's: a
// host on the same context may sample it until the next frame, never change it.
extern "C" __attribute__((visibility("default"))) const char* SilkrunDebugTarget(
    void* instance, int which, unsigned* texture, int* width, int* height) {
    const auto* effect = dynamic_cast<const Silkrun*>(static_cast<CFFGLPlugin*>(instance));
    if (!effect || !texture || !width || !height) return nullptr;
    struct Entry {
        const char* name;
        const fx::RenderTarget& target;
    };
    const Entry entries[] = {{"sim", effect->simTarget()},
                             {"strands", effect->strandTarget()},
                             {"comb", effect->combTarget()},
                             {"flow", effect->flowTarget()},
                             {"light", effect->lightTarget()}};
    if (which < 0 || which >= static_cast<int>(sizeof entries / sizeof entries[0])) return nullptr;
    const fx::Texture& color = entries[which].target.color;
    *texture = color.id;
    *width = color.width;
    *height = color.height;
    return entries[which].name;
}
