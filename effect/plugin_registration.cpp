// Registers Silkrun with the kit when the library loads.
#include "effect/silkrun.h"
#include "framework/plugin_manager.h"
#include "silkrun_version.h"

// Two macros are needed because # does not expand its argument: SILKRUN_STRINGIFY expands the
// version macro first, then SILKRUN_TEXT quotes the resulting number.
#define SILKRUN_TEXT(x) #x
#define SILKRUN_STRINGIFY(x) SILKRUN_TEXT(x)

namespace {

// Catches every exception, so a constructor that throws reaches the caller as FF_FAIL with a null
// instance.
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
            MakeSilkrun, "QMSR", "Qim FX Silkrun", 2, 1, SILKRUN_VERSION_MAJOR,
            SILKRUN_VERSION_MINOR, FF_EFFECT,
            "Wet glossy hair strands flowing over the performer with rainbow fringes, water "
            "caustics and drips.",
            "Qimlab Silkrun " SILKRUN_STRINGIFY(SILKRUN_VERSION_MAJOR) "." SILKRUN_STRINGIFY(
                SILKRUN_VERSION_MINOR)});
    }
};

const RegisterSilkrun g_registerSilkrun;

}  // namespace
