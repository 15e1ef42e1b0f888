// Silkrun's GPU resources: six programs and the noise texture, made at GL
// initialisation; render targets, and the leaner builds of the light and
// composite programs, are made lazily by the frames.
#include "effect/noise_texture.h"
#include "effect/silkrun.h"
#include "shaders/comb.glsl.h"
#include "shaders/flow.glsl.h"
#include "shaders/sim.glsl.h"
#include "shaders/strand.glsl.h"

const fx::ShaderProgram& Silkrun::program(int i) const {
    switch (i) {
        case kSimProgram: return sim_;
        case kStrandProgram: return strand_;
        case kCompositeProgram: return composite_.current();
        case kFlowProgram: return flow_;
        case kCombProgram: return comb_;
        default: return light_.current();
    }
}

void Silkrun::UseStageVariants(bool on) {
    composite_.SetEnabled(on);
    light_.SetEnabled(on);
}

bool Silkrun::CreateGLResources() {
    if (!sim_.Build(silkrun::kSimFragmentGLSL, "silkrun_sim")) return false;
    if (!strand_.Build(silkrun::kStrandFragmentGLSL, "silkrun_strand",
                       silkrun::kStrandVertexGLSL))
        return false;
    if (!composite_.BuildFull()) return false;
    if (!flow_.Build(silkrun::kFlowFragmentGLSL, "silkrun_flow")) return false;
    if (!comb_.Build(silkrun::kCombFragmentGLSL, "silkrun_comb")) return false;
    if (!light_.BuildFull()) return false;

    const std::vector<unsigned char> bytes = MakeNoiseBytes();
    return noise_.Create(kNoiseSize, kNoiseSize, GL_R8, GL_LINEAR, GL_REPEAT, bytes.data(), GL_RED,
                         GL_UNSIGNED_BYTE, false);
}

void Silkrun::ReleaseGLResources() {
    sim_.Release();
    strand_.Release();
    composite_.Release();
    flow_.Release();
    comb_.Release();
    light_.Release();
    simTarget_.Release();
    strandTarget_.Release();
    flowTarget_.Release();
    combTarget_.Release();
    lightTarget_.Release();
    noise_.Release();
    profiler_.Release();
}
