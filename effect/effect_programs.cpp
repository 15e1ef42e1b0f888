/*
 * Keeps one StageVariants per pass, stored in pass-table order so that a pass's index finds its
 * entry. Construction only creates the unbuilt sets; Build compiles the full programs and then
 * lets leaner builds start if the driver offers parallel compilation. The settings and questions
 * that follow are passed on to the sets.
 */
#include "effect/effect_programs.h"

#include "gl/gl_extensions.h"

EffectPrograms::EffectPrograms() {
    programs_.reserve(kPassCount);
    for (const PassRow& row : kPassTable) programs_.push_back(row.makePrograms());
}

bool EffectPrograms::Build() {
    for (StageVariants& programs : programs_)
        if (!programs.BuildFull()) return false;
    SetParallelBuilds(fx::HasExtension("GL_KHR_parallel_shader_compile") ||
                      fx::HasExtension("GL_ARB_parallel_shader_compile"));
    return true;
}

void EffectPrograms::Release() {
    for (StageVariants& programs : programs_) programs.Release();
}

void EffectPrograms::SetEnabled(bool on) {
    for (StageVariants& programs : programs_) programs.SetEnabled(on);
}

void EffectPrograms::SetParallelBuilds(bool on) {
    for (StageVariants& programs : programs_) programs.SetParallelBuilds(on);
}

void EffectPrograms::SetLive(bool live) {
    for (StageVariants& programs : programs_) programs.SetLive(live);
}

void EffectPrograms::SetAhead(bool ahead) {
    for (StageVariants& programs : programs_) programs.SetAhead(ahead);
}

bool EffectPrograms::TakeWork() {
    bool work = false;
    // TakeWork stands left of the || so that it runs even once work is true. The other way round,
    // short-circuiting would leave later sets' work to be reported by the next call.
    for (StageVariants& programs : programs_) work = programs.TakeWork() || work;
    return work;
}

bool EffectPrograms::Building() const {
    for (const StageVariants& programs : programs_)
        if (programs.building()) return true;
    return false;
}
