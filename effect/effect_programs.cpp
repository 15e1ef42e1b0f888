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
