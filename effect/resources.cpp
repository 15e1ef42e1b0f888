// Silkrun's GPU resources: each pass's programs and the noise texture, made at
// GL initialisation; render targets, and the leaner builds of the light and
// composite programs, are made lazily by the frames.
#include "effect/noise_texture.h"
#include "effect/silkrun.h"

const fx::ShaderProgram& Silkrun::program(int i) const {
    switch (i) {
        case kSimProgram: return sim_.program();
        case kStrandProgram: return strand_.program();
        case kCompositeProgram: return composite_.programs().current();
        case kFlowProgram: return flow_.program();
        case kCombProgram: return comb_.program();
        default: return light_.programs().current();
    }
}

void Silkrun::UseStageVariants(bool on) {
    composite_.programs().SetEnabled(on);
    light_.programs().SetEnabled(on);
}

bool Silkrun::CreateGLResources() {
    // The framework releases whatever was made when any step fails.
    if (!sim_.Build() || !strand_.Build() || !composite_.Build() || !flow_.Build() ||
        !comb_.Build() || !light_.Build())
        return false;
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
    noise_.Release();
    profiler_.Release();
}
