// Silkrun's GPU resources: the programs, shared per GL context, and the noise
// texture, made at GL initialisation; render targets, and the leaner builds of
// the programs that have them, are made lazily by the frames.
#include "effect/noise_texture.h"
#include "effect/program_table.h"
#include "effect/silkrun.h"
#include "framework/frame_clock.h"

const StageVariants* Silkrun::programs(Pass pass) const {
    return programs_ ? &programs_->of(pass) : nullptr;
}

const fx::ShaderProgram& Silkrun::program(Pass pass) const {
    static const fx::ShaderProgram kNone;
    return programs_ ? programs_->of(pass).current() : kNone;
}

void Silkrun::UseStageVariants(bool on) {
    if (programs_) programs_->SetEnabled(on);
}

void Silkrun::UseParallelBuilds(bool on) {
    if (programs_) programs_->SetParallelBuilds(on);
}

bool Silkrun::CreateGLResources() {
    programs_ = AcquirePrograms();
    if (!programs_) return false;
    for (const PassRow& row : kPassTable) passes_[PassIndex(row.pass)]->Attach(programs_->of(row.pass));
    // Offline renders (a fixed frame step) want every frame to carry the
    // effect and do not mind the wait; live hosts must never wait.
    live_ = !fx::FixedStepConfigured();
    programs_->SetLive(live_);
    showing_ = !live_;
    settled_ = false;
    const std::vector<unsigned char> bytes = MakeNoiseBytes();
    return noise_.Create(kNoiseSize, kNoiseSize, GL_R8, GL_LINEAR, GL_REPEAT, bytes.data(), GL_RED,
                         GL_UNSIGNED_BYTE, false);
}

void Silkrun::ReleaseGLResources() {
    ReleasePrograms(programs_);
    programs_ = nullptr;
    for (std::unique_ptr<EffectPass>& pass : passes_) pass->Release();
    noise_.Release();
    passThrough_.Release();
    profiler_.Release();
}
