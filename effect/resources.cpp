// Silkrun's GPU resources: the programs, shared per GL context, and the noise
// texture, made at GL initialisation; render targets, and the leaner builds of
// the light and composite programs, are made lazily by the frames.
#include "effect/noise_texture.h"
#include "effect/program_table.h"
#include "effect/silkrun.h"

const fx::ShaderProgram& Silkrun::program(int i) const {
    static const fx::ShaderProgram kNone;
    if (!programs_) return kNone;
    switch (i) {
        case kSimProgram: return programs_->sim;
        case kStrandProgram: return programs_->strand;
        case kCompositeProgram: return programs_->composite.current();
        case kFlowProgram: return programs_->flow;
        case kCombProgram: return programs_->comb;
        default: return programs_->light.current();
    }
}

void Silkrun::UseStageVariants(bool on) {
    if (!programs_) return;
    programs_->composite.SetEnabled(on);
    programs_->light.SetEnabled(on);
}

void Silkrun::UseParallelBuilds(bool on) {
    if (!programs_) return;
    programs_->composite.SetParallelBuilds(on);
    programs_->light.SetParallelBuilds(on);
}

bool Silkrun::CreateGLResources() {
    programs_ = AcquirePrograms();
    if (!programs_) return false;
    sim_.Attach(programs_->sim);
    strand_.Attach(programs_->strand);
    flow_.Attach(programs_->flow);
    comb_.Attach(programs_->comb);
    light_.Attach(programs_->light);
    composite_.Attach(programs_->composite);
    const std::vector<unsigned char> bytes = MakeNoiseBytes();
    return noise_.Create(kNoiseSize, kNoiseSize, GL_R8, GL_LINEAR, GL_REPEAT, bytes.data(), GL_RED,
                         GL_UNSIGNED_BYTE, false);
}

void Silkrun::ReleaseGLResources() {
    ReleasePrograms(programs_);
    programs_ = nullptr;
    sim_.Release();
    strand_.Release();
    flow_.Release();
    comb_.Release();
    light_.Release();
    noise_.Release();
    profiler_.Release();
}
