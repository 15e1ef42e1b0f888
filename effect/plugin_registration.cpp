// Registers Silkrun with the kit when the library loads.
#include "effect/silkrun.h"
#include "framework/plugin_manager.h"

namespace {

FFUInt32 MakeSilkrun(CFFGLPlugin** instance) {
    try {
        *instance = new Silkrun();
        return FF_SUCCESS;
    } catch (...) {
        *instance = nullptr;
        return FF_FAIL;
    }
}

struct RegisterSilkrun {
    RegisterSilkrun() {
        CFFGLPluginManager::Get().Register(FFGLPluginRegistration{
            MakeSilkrun, "QMSR", "Qim FX Silkrun", 2, 1, 1, 0, FF_EFFECT,
            "Wet glossy hair strands flowing over the performer with rainbow fringes, water "
            "caustics and drips.",
            "Qimlab Silkrun 1.0"});
    }
};

const RegisterSilkrun g_registerSilkrun;

}  // namespace
