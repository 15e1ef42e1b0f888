// Silkrun's GPU resources: six programs and the noise texture, made at GL
// initialisation; render targets are made lazily by the frames.
#include "effect/noise_texture.h"
#include "effect/silkrun.h"
#include "shaders/comb.glsl.h"
#include "shaders/composite.glsl.h"
#include "shaders/flow.glsl.h"
#include "shaders/light.glsl.h"
#include "shaders/sim.glsl.h"
#include "shaders/strand.glsl.h"

bool Silkrun::CreateGLResources() {
    if (!sim_.Build(silkrun::kSimFragmentGLSL, "silkrun_sim")) return false;
    if (!strand_.Build(silkrun::kStrandFragmentGLSL, "silkrun_strand",
                       silkrun::kStrandVertexGLSL))
        return false;
    if (!composite_.Build(silkrun::kCompositeFragmentGLSL, "silkrun_comp")) return false;
    if (!flow_.Build(silkrun::kFlowFragmentGLSL, "silkrun_flow")) return false;
    if (!comb_.Build(silkrun::kCombFragmentGLSL, "silkrun_comb")) return false;
    if (!light_.Build(silkrun::kLightFragmentGLSL, "silkrun_light")) return false;

    const std::vector<unsigned char> bytes = MakeNoiseBytes();
    return noise_.Create(kNoiseSize, kNoiseSize, GL_R8, GL_LINEAR, GL_REPEAT, bytes.data(), GL_RED,
                         GL_UNSIGNED_BYTE, false);
}

void Silkrun::ReleaseGLResources() {
    for (fx::ShaderProgram* program : programs_) program->Release();
    simTarget_.Release();
    strandTarget_.Release();
    flowTarget_.Release();
    combTarget_.Release();
    lightTarget_.Release();
    noise_.Release();
    profiler_.Release();
}
